#pragma once
// Runs a built program the way a user would: with arguments, standard input,
// environment and working directory, and captures everything it does.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct RunOptions {
    std::vector<std::string> args = {}; // after the program name
    std::string input = {};             // fed to standard input
    bool close_stdin = false;           // standard input is /dev/null instead
    std::string stdin_path = {};        // standard input is this file instead
    std::vector<std::pair<std::string, std::string>> env = {}; // set in the child
    std::string cwd = {};         // working directory; empty: inherited
    std::string argv0 = {};       // invocation name; empty: the program path
    std::string stdout_path = {}; // write standard output here (e.g. /dev/full)
    bool stdout_append = false;   // ... appending to it instead of emptying it
    std::size_t memory_limit = 0; // the child's address space in bytes; 0: none
    std::size_t file_limit = 0;   // the largest file the child may write; 0: none
};

struct RunResult {
    int status = -1; // exit status, or 128 + signal number
    std::string out; // standard output (empty when stdout_path is set)
    std::string err; // standard error
    // With stdin_path: the offset of the shared standard input once the
    // program has ended, as the next program of a script would find it.
    long long stdin_offset = -1;
};

// The path of a program built by this tree (its bin/ folder).
std::string program_path(const std::string& name);

// Runs `program` (a path). The suite's own environment variables
// (QUIET_RANGEPICK, TALLYUP_LABEL, TALLYUP_START_NUMBER) are removed from the
// child's environment before `env` is applied, so a developer's shell
// settings never change a test.
RunResult run_program(const std::string& program, const RunOptions& options);

// A word as a POSIX shell reads it back unchanged: in single quotes, each
// quote in it closed, escaped and reopened.
inline std::string shell_quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// The command that starts a built program from a shell command line: its
// path, quoted, behind the launcher of a cross build (an emulator), if any.
std::string shell_command(const std::string& name);

// What a test may need of the system it runs on. A test that needs what is
// missing skips, with the reason: SUITE_REQUIRE(testing_support::shell()).
struct Need {
    bool available = true;
    std::string reason = {}; // why not, when not available
};
// A POSIX shell, /bin/bash, for pipelines, FIFOs and redirections.
Need shell();
// A limit on a program's address space that the program still starts under
// (not under AddressSanitizer, which reserves its shadow memory first, nor
// under an emulator).
Need memory_limit();
// A limit on a program's memory that it already meets as it loads and sets
// up, not only in its main work.
Need memory_limit_while_setting_up();
// Symbolic links to files and devices.
Need symbolic_links();
// The system's own pseudo-files, which state another size than they hold
// (those of /proc and /sys).
Need pseudo_files();
// The environment reaches a program as the bytes of its UTF-8 text.
Need utf8_environment();
// A program that handles an interruption (SIGINT, SIGTERM, SIGHUP) itself
// while it runs, as it removes the files it was writing.
Need own_signal_handling();

#define SUITE_REQUIRE(need)                                                                        \
    do {                                                                                           \
        const ::testing_support::Need suite_need_ = (need);                                        \
        if (!suite_need_.available)                                                                \
            GTEST_SKIP() << suite_need_.reason;                                                    \
    } while (false)

// A file that every write to fails, as a full disk does: its path, for
// RunOptions::stdout_path, and the system's text for the failure.
struct FailingOutput {
    Need need;
    std::string path;
    std::string reason;
};
const FailingOutput& failing_output();

// Makes `alias` start the built program `name` under another invocation
// name (a symbolic link, or a copy where there are none).
void program_alias(const std::string& name, const std::string& alias);

// A fresh directory under the system's temporary folder, removed with all its
// contents when the object goes away.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The names of the entries of the folder itself, sorted.
    std::vector<std::string> names() const;

  private:
    std::string path_;
};

// Reads a whole file; throws when it cannot be read.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);

} // namespace testing_support
