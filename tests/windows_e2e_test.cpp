// What Windows asks of the programs beyond what every system does: wildcard
// patterns that the program expands itself, file names that are UTF-8 inside
// the suite and UTF-16 on disk, a reader that goes away early, an input (a
// named pipe) that cannot be read twice, and outputs that another program
// holds open.

#include <windows.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "run_program_windows.hpp"

using testing_support::program_path;
using testing_support::run_command_line;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::TempDir;

namespace {

const std::string heading = "Following files are sequence file(s)\n";
const std::string sequence_file = "\nMon 1\nFirst 10\nb1\n";
// "Fête" and "ä" in UTF-8.
const std::string fete = "F\xC3\xAAte";
const std::string a_umlaut = "\xC3\xA4";

// A command line as typed at a Windows prompt: the program expands the
// patterns that are not quoted, sorted, and leaves one that matches nothing
// as it was typed.
TEST(WindowsCommandLine, TheProgramExpandsWildcards) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    for (const std::string& name : std::vector<std::string>{"b.seq", "a.seq", fete + ".seq",
                                                            ".hidden.seq", "c.txt", "sub/d.seq"})
        dir.write(name, sequence_file);
    struct Case {
        const char* name;
        std::string arguments;
        std::string out;
        int status;
    };
    const std::string all_seq = heading + "a.seq\nb.seq\n" + fete + ".seq\n";
    const Case cases[] = {
        {"star", "*.seq", all_seq, 0},
        {"without_regard_to_case", "*.SEQ", all_seq, 0},
        {"question_mark", "?.seq", heading + "a.seq\nb.seq\n", 0},
        {"dot_names_only_by_a_dot", ".*", heading + ".hidden.seq\n", 0},
        {"in_a_folder", "sub\\*.seq", heading + "sub\\d.seq\n", 0},
        {"no_match_stays_as_typed", "*.none", "File *.none not exist\n", 2},
        {"quoted_stays_as_typed", "\"*.seq\"", "File *.seq not exist\n", 2},
        {"beside_plain_names", "c.txt a*", heading + "c.txt\na.seq\n", 0},
    };
    for (const Case& c : cases) {
        auto result = run_command_line(program_path("probelist"), c.arguments, {.cwd = dir.path()});
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
    }
}

// A name that the system's code page cannot hold still opens, and comes
// back in messages and lists as the UTF-8 it was given as.
TEST(WindowsNames, FileNamesAreUtf8) {
    TempDir dir;
    dir.write(fete + ".seq", sequence_file);
    auto listed = run_program(program_path("probelist"),
                              {.args = {fete + ".seq", a_umlaut}, .cwd = dir.path()});
    EXPECT_EQ(listed.out, heading + fete + ".seq\nFile " + a_umlaut + " not exist\n");
    EXPECT_EQ(listed.status, 2);

    auto joined =
        run_program(program_path("chainup"), {.args = {fete + ".seq"}, .cwd = dir.path()});
    EXPECT_EQ(joined.out, sequence_file);
    EXPECT_EQ(joined.status, 0);

    auto missing = run_program(program_path("tallyup"), {.args = {a_umlaut}, .cwd = dir.path()});
    EXPECT_EQ(missing.err, "tallyup: can't open file: " + a_umlaut + "\n");
    EXPECT_EQ(missing.status, 1);
}

// A reader that has seen enough closes the pipe: the program ends at once,
// says nothing, and shows the status a POSIX shell gives one ended by
// SIGPIPE.
TEST(WindowsPipes, AReaderThatGoesAwayEndsTheRunQuietly) {
    TempDir dir;
    std::string input = "\n";
    for (int i = 1; i <= 20000; ++i)
        input += "Fri Sep 21 2026\nFigure " + std::to_string(i) +
                 "\nHEADS SQUARE THRU 4\n\n  1B^  1G^  2BV  2GV\n\f\n";
    dir.write("in.seq", input);
    const std::vector<std::string> commands[] = {
        {"tailclip", ""}, {"pagemark", ""}, {"callmorph", "partner"}, {"chainup", "in.seq"}};
    for (const auto& command : commands) {
        auto result = run_command_line(program_path(command[0]), command[1],
                                       {.stdin_path = dir.file("in.seq"), .cwd = dir.path()}, 1);
        EXPECT_EQ(result.err, "") << command[0];
        EXPECT_EQ(result.status, 141) << command[0];
    }
}

// Serves `content` once on a new named pipe, for a program to read as a
// file that cannot be read twice.
class PipeServer {
  public:
    PipeServer(const std::string& name, const std::string& content)
        : name_(name.begin(), name.end()),
          server_(::CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_OUTBOUND,
                                     PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr)) {
        writer_ = std::thread([this, content] {
            if (::ConnectNamedPipe(server_, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED) {
                DWORD put = 0;
                ::WriteFile(server_, content.data(), static_cast<DWORD>(content.size()), &put,
                            nullptr);
                ::FlushFileBuffers(server_);
            }
            ::DisconnectNamedPipe(server_);
        });
    }
    ~PipeServer() {
        // Should the program never have connected, the writer is let go.
        HANDLE client =
            ::CreateFileW(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (client != INVALID_HANDLE_VALUE)
            ::CloseHandle(client);
        writer_.join();
        ::CloseHandle(server_);
    }
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

  private:
    std::wstring name_;
    HANDLE server_;
    std::thread writer_;
};

// A named pipe can be read once only: rangepick copies it into a temporary
// file in TMPDIR, reads that copy for every pass, and leaves nothing behind.
// Without a folder for the copy, the run ends before any output is made.
TEST(WindowsPipes, ANamedPipeIsCopiedOnceAndTheCopyIsGone) {
    const std::string three =
        "\nMon 1\nFirst 10\nb1\n\f\nTue 2\nSecond 20\nb2\n\f\nWed 3\nThird 30\nb3\n";
    const std::string name = "\\\\.\\pipe\\suite-test-" + std::to_string(::GetCurrentProcessId());
    TempDir dir;
    std::filesystem::create_directory(dir.file("tmp"));
    testing_support::RunResult result;
    {
        PipeServer server(name, three);
        result = run_program(
            program_path("rangepick"),
            {.args = {"2,$", name}, .env = {{"TMPDIR", dir.file("tmp")}}, .cwd = dir.path()});
    }
    EXPECT_EQ(result.err, "00reader.txt is created (2 from 3 sequence(s))\n"
                          "0Xreader.txt is created (1 from 3 sequence(s))\n"
                          "Thank you for using rangepick V2.0, Tavrin.\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.read("00reader.txt"), "\nTue 2\nSecond 20\nb2\n\f\nWed 3\nThird 30\nb3\n");
    EXPECT_EQ(dir.read("0Xreader.txt"), "\nMon 1\nFirst 10\nb1\n\f\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));

    TempDir bare;
    {
        PipeServer server(name, three);
        result = run_program(program_path("rangepick"), {.args = {"-q", "2,$", name},
                                                         .env = {{"TMPDIR", bare.file("missing")}},
                                                         .cwd = bare.path()});
    }
    EXPECT_EQ(result.err, "rangepick: can't make a temporary copy of " + name +
                              ": No such file or directory\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(bare.exists("00reader.txt"));
}

// A file that another program holds open cannot be replaced: rangepick
// says so and replaces neither output, leaving no file of its own behind.
// Once nothing holds it, the split replaces both.
TEST(WindowsOutputs, AnOutputHeldOpenIsNotReplaced) {
    const std::string three =
        "\nMon 1\nFirst 10\nb1\n\f\nTue 2\nSecond 20\nb2\n\f\nWed 3\nThird 30\nb3\n";
    for (const char* held : {"00reader.txt", "0Xreader.txt"}) {
        TempDir dir;
        dir.write("in.seq", three);
        dir.write("00reader.txt", "old selected\n");
        dir.write("0Xreader.txt", "old others\n");
        const std::wstring path = std::filesystem::path(dir.file(held)).wstring();
        HANDLE holder =
            ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        auto refused = run_program(program_path("rangepick"),
                                   {.args = {"-q", "2,2", "in.seq"}, .cwd = dir.path()});
        ::CloseHandle(holder);
        EXPECT_EQ(refused.err, std::string("rangepick: can't replace ") + held +
                                   ": the file is open in another program\n");
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(dir.read("00reader.txt"), "old selected\n") << held;
        EXPECT_EQ(dir.read("0Xreader.txt"), "old others\n") << held;
        std::size_t names = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
            ++names;
        EXPECT_EQ(names, 3u) << held;

        auto replaced = run_program(program_path("rangepick"),
                                    {.args = {"-q", "2,2", "in.seq"}, .cwd = dir.path()});
        EXPECT_EQ(replaced.status, 0) << replaced.err;
        EXPECT_EQ(dir.read("00reader.txt"), "\nTue 2\nSecond 20\nb2\n") << held;
        EXPECT_EQ(dir.read("0Xreader.txt"), "\nMon 1\nFirst 10\nb1\n\f\nWed 3\nThird 30\nb3\n")
            << held;
    }
}

} // namespace
