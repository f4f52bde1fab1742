#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "run_program.hpp"

using testing_support::program_path;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::TempDir;

namespace {

const std::string heading = "Following files are sequence file(s)\n";

struct Case {
    const char* name;
    std::vector<std::string> args; // names relative to the temporary folder
    std::string out;
    int status;
};

TEST(ProbelistRun, ListsSequenceFilesInArgumentOrder) {
    TempDir dir;
    dir.write("a.seq", "\nMon 3 Dec 2026\nFigure 1\ncalls\n\f\nTue x\nFigure 2\n");
    dir.write("b.seq", "\nSat \n");
    dir.write("top.txt", "Mon 3 Dec 2026\nFigure 1\n\f\n\nMon x\n");
    dir.write("blank_only", "\n");
    dir.write("empty", "");
    dir.write("long_first", std::string(300, ' ') + "\nMon x\n");
    dir.write("long_second", "\nWed " + std::string(5000, 'w') + "\n");
    std::filesystem::create_directory(dir.file("sub"));
    dir.write("sub/c.seq", "\nThu \n");
    dir.write("crlf.seq", "\r\nMon 3 Dec 2026\r\nFigure 1\r\n");
    dir.write("mark_crlf.seq", "\xEF\xBB\xBF\r\nSat \r\n");
    dir.write("lone_cr", "\rMon 3 Dec 2026\r\n");
    const Case cases[] = {
        {"no_arguments", {}, "", 1},
        {"none_passes", {"top.txt", "blank_only", "empty", "long_first"}, "", 1},
        {"missing_only", {"nope"}, "File nope not exist\n", 2},
        {"missing_between_two_hits",
         {"a.seq", "nope", "b.seq"},
         heading + "a.seq\nFile nope not exist\nb.seq\n",
         2},
        {"missing_before_first_hit",
         {"nope", "top.txt", "a.seq"},
         "File nope not exist\n" + heading + "a.seq\n",
         2},
        {"same_file_twice", {"b.seq", "b.seq"}, heading + "b.seq\nb.seq\n", 0},
        {"name_kept_as_given", {"./sub/../sub/c.seq"}, heading + "./sub/../sub/c.seq\n", 0},
        {"long_date_line", {"long_second"}, heading + "long_second\n", 0},
        {"directory_is_not_a_sequence_file", {"sub", "b.seq"}, heading + "b.seq\n", 0},
        {"cr_lf_and_byte_order_mark",
         {"crlf.seq", "lone_cr", "mark_crlf.seq"},
         heading + "crlf.seq\nmark_crlf.seq\n",
         0},
        {"name_longer_than_the_system_allows",
         {std::string(300, 'n')},
         "File " + std::string(300, 'n') + " not exist\n",
         2},
    };
    for (const Case& c : cases) {
        RunOptions o;
        o.args = c.args;
        o.cwd = dir.path();
        auto r = run_program(program_path("probelist"), o);
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
    }
}

// Each file is closed before the next is opened: with room for a few dozen
// descriptors (Node, which runs a WebAssembly build, holds about twenty of
// its own), many more files than that are still examined.
TEST(ProbelistRun, ClosesEveryFile) {
    SUITE_REQUIRE(testing_support::shell());
    TempDir dir;
    dir.write("s", "\nMon \n");
    std::vector<std::string> args = {
        "-c", "ulimit -n 64 && exec " + testing_support::shell_command("probelist") + " \"$@\"",
        "probelist"};
    std::string expected = heading;
    for (int i = 0; i < 200; ++i) {
        args.push_back("s");
        expected += "s\n";
    }
    RunOptions o;
    o.args = args;
    o.cwd = dir.path();
    auto r = run_program("/bin/bash", o);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.status, 0);
}

TEST(ProbelistRun, WriteErrorIsReported) {
    SUITE_REQUIRE(testing_support::failing_output().need);
    TempDir dir;
    dir.write("s", "\nMon \n");
    RunOptions o;
    o.args = {dir.file("s")};
    o.stdout_path = testing_support::failing_output().path;
    auto r = run_program(program_path("probelist"), o);
    EXPECT_EQ(r.err, "probelist: write error: " + testing_support::failing_output().reason + "\n");
    EXPECT_EQ(r.status, 1);
}

// "-" is standard input, listed as "-"; a directory there is not a sequence
// file. A file named "-" is reached as "./-".
TEST(ProbelistRun, ADashIsStandardInput) {
    TempDir dir;
    dir.write("-", "not a sequence file\n");
    dir.write("s", "\nFri x\n");
    std::filesystem::create_directory(dir.file("sub"));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        RunOptions options;
        std::string out;
        int status;
    };
    const Case cases[] = {
        {"pipe", {"./-", "-", "s"}, {.input = "\nSat 1\nTitle\n"}, heading + "-\ns\n", 0},
        {"file", {"-"}, {.stdin_path = dir.file("s")}, heading + "-\n", 0},
        {"not_a_sequence_file", {"-"}, {.stdin_path = dir.file("-")}, "", 1},
        {"directory", {"-", "s"}, {.stdin_path = dir.file("sub")}, heading + "s\n", 0},
    };
    for (Case c : cases) {
        c.options.args = c.args;
        c.options.cwd = dir.path();
        auto result = run_program(program_path("probelist"), c.options);
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
    }
}

// Only the first bytes of a file decide, and only they are read: an endless
// input without a newline, named or on standard input, is no sequence file,
// and is never read whole, under a limit on memory far below what that would
// take.
TEST(ProbelistRun, ReadsOnlyTheFirstBytesOfAnEndlessInput) {
    SUITE_REQUIRE(testing_support::memory_limit());
    const Case cases[] = {
        {"named", {"/dev/zero"}, "", 1},
        {"standard_input", {"-"}, "", 1},
    };
    for (const Case& c : cases) {
        auto result =
            run_program(program_path("probelist"),
                        {.args = c.args, .stdin_path = "/dev/zero", .memory_limit = 400u << 20});
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
    }
}

} // namespace
