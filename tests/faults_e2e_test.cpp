// Faults every program must survive the same way: a full disk behind standard
// output, a directory where an input file should be, and a reader that goes
// away early.

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "run_program.hpp"

using testing_support::program_path;
using testing_support::run_program;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

struct Filter {
    const char* name;
    std::vector<std::string> args; // "IN" stands for the input file
    bool reads_stdin;
};

// Each program that writes standard output, with arguments that make it copy
// or transform its whole input.
const Filter filters[] = {
    {"callmorph", {"partner"}, true}, {"callmorph", {"lower"}, true},
    {"callmorph", {"rmpic"}, true},   {"callmorph", {"switchhs"}, true},
    {"callmorph", {"join"}, true},    {"tallyup", {"IN"}, false},
    {"pagemark", {}, true},           {"chainup", {"IN"}, false},
    {"twocol", {"IN", "IN"}, false},  {"tailclip", {}, true},
};

std::string sequences(std::size_t count) {
    std::string text = "\n";
    for (std::size_t i = 1; i <= count; ++i) {
        if (i > 1)
            text += "\f\n";
        text += "Fri Sep 21 2026\nFigure " + std::to_string(i) +
                "\nHEADS SQUARE THRU 4\n\n  1B^  1G^  2BV  2GV\n  .    .    .    .\n"
                "  4B^  4G^  3BV  3GV\n\nSIDES PASS THE OCEAN, HEAD BOY RUN\n";
    }
    return text;
}

RunResult run_filter(const Filter& filter, const std::string& input_path,
                     const std::string& stdout_path, const std::string& append_path = "") {
    testing_support::RunOptions options;
    for (const auto& arg : filter.args)
        options.args.push_back(arg == "IN" ? input_path : arg);
    if (filter.reads_stdin)
        options.stdin_path = input_path;
    options.stdout_path = append_path.empty() ? stdout_path : append_path;
    options.stdout_append = !append_path.empty();
    // A program that chased its own output would fill the disk: it is
    // stopped long before that.
    options.file_limit = append_path.empty() ? 0 : 256u << 20;
    return run_program(program_path(filter.name), options);
}

// The shell command line that runs a filter on the file `input`.
std::string command_line(const Filter& filter, const std::string& input) {
    std::string command = testing_support::shell_command(filter.name);
    for (const auto& arg : filter.args)
        command.append(" ").append(testing_support::shell_quoted(arg == "IN" ? input : arg));
    return command.append(" < ").append(testing_support::shell_quoted(input));
}

std::string label(const Filter& filter) {
    std::string text = filter.name;
    for (const auto& arg : filter.args)
        text += " " + arg;
    return text;
}

TEST(Faults, AFullDiskIsReportedNeverPassedOffAsSuccess) {
    const testing_support::FailingOutput& full = testing_support::failing_output();
    SUITE_REQUIRE(full.need);
    TempDir dir;
    dir.write("in.seq", sequences(3));
    for (const Filter& filter : filters) {
        auto result = run_filter(filter, dir.file("in.seq"), full.path);
        EXPECT_EQ(result.err, std::string(filter.name) + ": write error: " + full.reason + "\n")
            << label(filter);
        EXPECT_EQ(result.status, 1) << label(filter);
    }
    // probelist writes only names, and still notices.
    auto result = run_program(program_path("probelist"),
                              {.args = {dir.file("in.seq")}, .stdout_path = full.path});
    EXPECT_EQ(result.err, "probelist: write error: " + full.reason + "\n");
    EXPECT_EQ(result.status, 1);
}

TEST(Faults, ADirectoryAsInputIsAReadError) {
    TempDir dir;
    for (const Filter& filter : filters) {
        auto result = run_filter(filter, dir.path(), "");
        std::string name = filter.reads_stdin ? "standard input" : dir.path();
        std::string expected =
            std::string(filter.name) + ": read error: " + name + ": Is a directory\n";
        EXPECT_NE(result.err.find(expected), std::string::npos)
            << label(filter) << ": " << result.err;
        EXPECT_NE(result.status, 0) << label(filter);
    }
}

TEST(Faults, AClosedPipeEndsTheRunQuietly) {
    SUITE_REQUIRE(testing_support::shell());
    TempDir dir;
    dir.write("in.seq", sequences(20000)); // megabytes: far more than a pipe holds
    for (const Filter& filter : filters) {
        std::string command = command_line(filter, dir.file("in.seq"));
        command.append(" | head -n 1 > /dev/null; echo ${PIPESTATUS[0]}");
        auto result = run_program("/bin/bash", {.args = {"-c", command}});
        EXPECT_EQ(result.out, "141\n") << label(filter); // ended by SIGPIPE
        EXPECT_EQ(result.err, "") << label(filter);
    }
}

// A program that reads standard input leaves a shared file offset where its
// reading stopped, so the next program of a script goes on from there: at
// the end for a filter, just after the one line used by add1 and by the
// file-name prompt.
TEST(Faults, ASharedStandardInputIsLeftWhereReadingStopped) {
    TempDir dir;
    const std::string input = sequences(3000); // larger than a read block and a window
    dir.write("in.seq", input);
    const auto end = static_cast<long long>(input.size());
    for (const Filter& filter : filters) {
        if (!filter.reads_stdin)
            continue;
        auto result = run_filter(filter, dir.file("in.seq"), "/dev/null");
        EXPECT_EQ(result.stdin_offset, end) << label(filter);
    }
    dir.write("numbered", "Figure 7\nthe rest\n");
    auto add1 = run_program(program_path("callmorph"),
                            {.args = {"add1"}, .stdin_path = dir.file("numbered")});
    EXPECT_EQ(add1.out, "Figure 8\n");
    EXPECT_EQ(add1.stdin_offset, 9);
    dir.write("names", "  in.seq  \nthe rest\n");
    auto prompt = run_program(program_path("rangepick"), {.args = {"1,1"},
                                                          .stdin_path = dir.file("names"),
                                                          .env = {{"QUIET_RANGEPICK", ""}},
                                                          .cwd = dir.path()});
    EXPECT_EQ(prompt.status, 0) << prompt.err;
    EXPECT_EQ(prompt.stdin_offset, 11);
}

// Appending a filter's output to its own input ends: the input is read as
// long as it was when reading began.
TEST(Faults, OutputAppendedToItsOwnInputIsNotReadAgain) {
    TempDir dir;
    const std::string input = sequences(2000);
    for (const Filter& filter : filters) {
        dir.write("in.seq", input);
        const std::string once = run_filter(filter, dir.file("in.seq"), "").out;
        auto result = run_filter(filter, dir.file("in.seq"), "", dir.file("in.seq"));
        EXPECT_EQ(result.status, 0) << label(filter) << ": " << result.err;
        EXPECT_TRUE(dir.read("in.seq") == input + once) << label(filter);
    }
}

// Standard output is closed at the end and checked. Closed by the caller
// from the start, it is a write error for a program that has something to
// write, and nothing at all for one that has not.
TEST(Faults, AClosedStandardOutputFailsOnlyWhatIsWritten) {
    SUITE_REQUIRE(testing_support::shell());
    TempDir dir;
    dir.write("in.seq", sequences(3));
    for (const Filter& filter : filters) {
        std::string command = command_line(filter, dir.file("in.seq")) + " >&-";
        auto result = run_program("/bin/bash", {.args = {"-c", command}});
        EXPECT_EQ(result.err, std::string(filter.name) + ": write error: Bad file descriptor\n")
            << label(filter);
        EXPECT_EQ(result.status, 1) << label(filter);
    }
    auto quiet = run_program(
        "/bin/bash",
        {.args = {"-c", testing_support::shell_command("rangepick") + " -q 1,2 in.seq >&-"},
         .cwd = dir.path()});
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.status, 0);
}

// The system's pseudo-files state a size that is not their content: those
// of /proc state 0, those of /sys state 4096 and hold less. Every program
// reads them by what they hold, as it reads a regular copy of them.
TEST(Faults, PseudoFilesAreReadByWhatTheyHold) {
    SUITE_REQUIRE(testing_support::pseudo_files());
    std::vector<std::string> pseudo;
    for (const char* path :
         {"/proc/filesystems", "/proc/version", "/sys/devices/system/cpu/online"})
        if (std::ifstream(path).good())
            pseudo.emplace_back(path);
    if (pseudo.empty())
        GTEST_SKIP() << "this system has no /proc or /sys files";
    TempDir dir;
    for (const std::string& path : pseudo) {
        dir.write("copy", testing_support::read_file(path));
        ASSERT_FALSE(dir.read("copy").empty()) << path;
        for (const Filter& filter : filters) {
            auto expected = run_filter(filter, dir.file("copy"), "");
            auto result = run_filter(filter, path, "");
            EXPECT_EQ(result.out, expected.out) << label(filter) << " < " << path;
            EXPECT_EQ(result.err, expected.err) << label(filter) << " < " << path;
            EXPECT_EQ(result.status, 0) << label(filter) << " < " << path;
        }
    }
}

// A line too long to hold ends the run with one line and status 1, not with
// an abort. The limit on the address space cannot be had where a sanitizer
// reserves its shadow memory first.
TEST(Faults, RunningOutOfMemoryIsOneLineAndStatusOne) {
    SUITE_REQUIRE(testing_support::memory_limit());
    for (const Filter& filter : filters) {
        if (!filter.reads_stdin || filter.name == std::string("tailclip"))
            continue; // tailclip holds the tail of a line only: it never runs out
        auto result = run_program(program_path(filter.name), {.args = filter.args,
                                                              .stdin_path = "/dev/zero",
                                                              .stdout_path = "/dev/null",
                                                              .memory_limit = 400u << 20});
        EXPECT_EQ(result.err, std::string(filter.name) + ": out of memory\n") << label(filter);
        EXPECT_EQ(result.status, 1) << label(filter);
    }
}

// Memory can run out before the program's own work begins, while its
// arguments are taken and its streams' buffers are made: under limits from
// too small for the system to load the program at all up to enough for the
// whole run, every run either succeeds or ends with the one line and status
// 1, and some run ends that way during setting up.
TEST(Faults, RunningOutOfMemoryWhileSettingUpIsOneLineAndStatusOne) {
    SUITE_REQUIRE(testing_support::memory_limit_while_setting_up());
    TempDir dir;
    dir.write("in.seq", sequences(3));
    const std::string expected =
        run_program(program_path("tallyup"), {.args = {dir.file("in.seq")}}).out;
    ASSERT_FALSE(expected.empty());
    bool ran_out = false;
    for (std::size_t limit = 1u << 20; limit <= 64u << 20; limit += 64u << 10) {
        auto result = run_program(program_path("tallyup"),
                                  {.args = {dir.file("in.seq")}, .memory_limit = limit});
        const std::string at = "under " + std::to_string(limit >> 10) + " KiB";
        if (result.status == 0) {
            EXPECT_EQ(result.out, expected) << at;
            break;
        }
        // Too little for the system to load the program (its loader ends
        // with 127): not the program's own doing.
        if (result.status == 127)
            continue;
        EXPECT_EQ(result.err, "tallyup: out of memory\n") << at;
        EXPECT_EQ(result.status, 1) << at;
        EXPECT_EQ(result.out, "") << at;
        ran_out = true;
    }
    EXPECT_TRUE(ran_out) << "no limit made the program run out of memory while setting up";
}

} // namespace
