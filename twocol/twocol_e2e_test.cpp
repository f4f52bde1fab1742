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

struct Case {
    const char* name;
    std::vector<std::string> args; // names relative to the temporary folder
    std::string out;
    std::string err;
    int status;
};

// Runs twocol in a folder that holds left.txt (the worked example's first
// file), right.txt (its second) and a sub-folder named dir.
TEST(TwocolRun, ArgumentsFilesAndMessages) {
    TempDir dir;
    dir.write("left.txt", "Mon A\ncall one\ncall two\n");
    dir.write("right.txt", "Tue B\ncall three\n");
    std::filesystem::create_directory(dir.file("dir"));
    const std::string usage = "usage: twocol file1 file2\n";
    const Case cases[] = {
        {"worked_example",
         {"left.txt", "right.txt"},
         "Mon A | Tue B\ncall one | call three\n",
         "",
         0},
        {"third_argument_ignored",
         {"right.txt", "left.txt", "missing"},
         "Tue B | Mon A\ncall three | call one\n",
         "",
         0},
        {"no_arguments", {}, "", usage, 1},
        {"one_argument", {"left.txt"}, "", usage, 1},
        {"first_missing", {"nope", "right.txt"}, "", "twocol: can't open file: nope\n", 1},
        {"second_missing", {"left.txt", "nope"}, "", "twocol: can't open file: nope\n", 1},
        {"both_missing",
         {"no1", "no2"},
         "",
         "twocol: can't open file: no1\ntwocol: can't open file: no2\n",
         1},
        {"second_a_directory",
         {"left.txt", "dir"},
         "",
         "twocol: read error: dir: Is a directory\n",
         1},
        {"first_a_directory",
         {"dir", "right.txt"},
         "",
         "twocol: read error: dir: Is a directory\n",
         1},
    };
    for (const Case& c : cases) {
        RunOptions o;
        o.args = c.args;
        o.cwd = dir.path();
        auto r = run_program(program_path("twocol"), o);
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
    }
}

// A regular file is read one mapped window of a mebibyte at a time. A CR LF
// whose CR is the last byte of the first window still ends one whole line:
// the left line loses it, the right line keeps it.
TEST(TwocolRun, CrLfAcrossTheEndOfAMappedWindow) {
    const std::size_t window = 1024 * 1024;
    TempDir dir;
    const std::string left_line = std::string(window - 1, 'L');
    const std::string right_line = std::string(window - 4, 'R');
    dir.write("left", left_line + "\r\nb\r\n");
    dir.write("right", "x\r\n" + right_line + "\r\n");
    RunOptions o;
    o.args = {dir.file("left"), dir.file("right")};
    auto r = run_program(program_path("twocol"), o);
    // Compared without printing two mebibytes when they differ.
    const std::string expected = left_line + " | x\r\nb | " + right_line + "\r\n";
    EXPECT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

struct OptionCase {
    const char* name;
    std::vector<std::string> args; // names relative to the temporary folder
    std::string input;             // standard input
    std::string out;
    std::string err;
    int status;
};

// Runs twocol with its options in a folder that holds pictures.txt (lines
// of UTF-8, bytes that form no character, tabs and CR LF), short.txt (one
// line), long.txt (three lines, the last without a newline) and a file named
// "-".
TEST(TwocolRun, OptionsAndStandardInput) {
    TempDir dir;
    dir.write("pictures.txt", "\u00e9t\u00e9\r\n\xE2\x82\xC0\r\n\t1B^\r\n");
    dir.write("short.txt", "x\r\n");
    dir.write("long.txt", "1\n2\n3");
    dir.write("-", "dash\n");
    const OptionCase cases[] = {
        {"width",
         {"-w", "12", "pictures.txt", "pictures.txt"},
         "",
         "\u00e9t\u00e9" + std::string(9, ' ') + " | \u00e9t\u00e9\r\n\xE2\x82\xC0" +
             std::string(9, ' ') + " | \xE2\x82\xC0\r\n\t1B^  | \t1B^\r\n",
         "",
         0},
        {"width_joined_and_to_the_end",
         {"-a", "-w5", "short.txt", "pictures.txt"},
         "",
         "x     | \u00e9t\u00e9\r\n      | \xE2\x82\xC0\r\n      | \t1B^\r\n",
         "",
         0},
        {"right_ends_first",
         {"-a", "pictures.txt", "short.txt"},
         "",
         "\u00e9t\u00e9 | x\r\n\xE2\x82\xC0 | \r\n\t1B^ | \r\n",
         "",
         0},
        {"right_ends_without_newline_first",
         {"-a", "pictures.txt", "-"},
         "a\nb",
         "\u00e9t\u00e9 | a\n\xE2\x82\xC0 | b\r\n\t1B^ | \r\n",
         "",
         0},
        {"left_from_standard_input", {"-", "long.txt"}, "s\n", "s | 1\n", "", 0},
        {"right_from_standard_input", {"long.txt", "-"}, "s\nt\n", "1 | s\n2 | t\n", "", 0},
        {"file_named_dash", {"./-", "-"}, "s\n", "dash | s\n", "", 0},
        {"standard_input_twice",
         {"-", "-"},
         "s\n",
         "",
         "twocol: standard input can be only one of the two files\n",
         1},
        {"width_as_the_last_argument", {"-w"}, "", "", "twocol: bad width: \n", 1},
        {"width_zero", {"-w0", "long.txt", "long.txt"}, "", "", "twocol: bad width: 0\n", 1},
        {"width_too_wide",
         {"-w", "1001", "long.txt", "long.txt"},
         "",
         "",
         "twocol: bad width: 1001\n",
         1},
        {"width_text",
         {"-w", "ten", "long.txt", "long.txt"},
         "",
         "",
         "twocol: bad width: ten\n",
         1},
        {"width_negative",
         {"-w", "-3", "long.txt", "long.txt"},
         "",
         "",
         "twocol: bad width: -3\n",
         1},
        {"missing_beside_standard_input",
         {"-", "nope"},
         "s\n",
         "",
         "twocol: can't open file: nope\n",
         1},
    };
    for (const OptionCase& c : cases) {
        RunOptions o;
        o.args = c.args;
        o.input = c.input;
        o.cwd = dir.path();
        auto r = run_program(program_path("twocol"), o);
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
    }
}

// Standard input is named "-" in messages.
TEST(TwocolRun, ReadErrorOnStandardInput) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("dir"));
    dir.write("a", "x\n");
    RunOptions o;
    o.args = {dir.file("a"), "-"};
    o.stdin_path = dir.file("dir");
    auto r = run_program(program_path("twocol"), o);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "twocol: read error: -: Is a directory\n");
    EXPECT_EQ(r.status, 1);
}

TEST(TwocolRun, WriteErrorIsReported) {
    SUITE_REQUIRE(testing_support::failing_output().need);
    TempDir dir;
    dir.write("a", "x\n");
    RunOptions o;
    o.args = {dir.file("a"), dir.file("a")};
    o.stdout_path = testing_support::failing_output().path;
    auto r = run_program(program_path("twocol"), o);
    EXPECT_EQ(r.err, "twocol: write error: " + testing_support::failing_output().reason + "\n");
    EXPECT_EQ(r.status, 1);
}

} // namespace
