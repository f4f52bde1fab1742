/*
 * Runs the built tailclip program as a child process and checks its standard output, standard
 * error and exit status: a table of inputs first, then a line of several mebibytes, a standard
 * output whose writes fail, and a directory given as standard input.
 */
#include <gtest/gtest.h>
#include <string>

#include "run_program.hpp"

using testing_support::program_path;
using testing_support::run_program;
using testing_support::RunOptions;

namespace {

RunOptions options(std::vector<std::string> args, std::string input = "") {
    RunOptions o;
    o.args = std::move(args);
    o.input = std::move(input);
    return o;
}

// Repeats the alphabet, so letters(100) and a newline make 101 bytes, and the clipped form is
// substr(25) and the newline: 75 letters and the end make the 76 kept bytes.
std::string letters(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('A' + i % 26));
    return s;
}

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err = "";
};

TEST(TailclipRun, FiltersStandardInput) {
    const std::string l100 = letters(100), l1100 = letters(1100);
    // In cr_lf_lines the last line, 1100 letters and a CR with no newline after it, has no line
    // end, so it keeps 76 bytes: its last 75 letters and the CR.
    const Case cases[] = {
        {"empty_input", {}, "", ""},
        {"short_and_long_lines",
         {},
         "\f\nMon \n" + l100 + "\n",
         "\f\nMon \n" + l100.substr(25) + "\n"},
        {"very_long_line_no_newline", {}, l1100, l1100.substr(1100 - 76)},
        {"cr_lf_lines",
         {},
         "\f\r\n" + l100 + "\r\n" + l1100 + "\r",
         "\f\r\n" + l100.substr(25) + "\r\n" + l1100.substr(1100 - 75) + "\r"},
        {"arguments_ignored",
         {"-x", "file"},
         l100 + "\n",
         l100.substr(25) + "\n",
         "tailclip: arguments are ignored; reading standard input\n"},
    };
    for (const Case& c : cases) {
        auto r = run_program(program_path("tailclip"), options(c.args, c.input));
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.status, 0) << c.name;
    }
}

// A single line far larger than any read block still comes out as its last
// 76 bytes.
TEST(TailclipRun, LineLargerThanTheReadBlock) {
    // Three mebibytes of letters and a newline; only its last 76 bytes, 75 letters and the
    // newline, may come out.
    std::string line = letters(3 * 1024 * 1024) + "\n";
    auto r = run_program(program_path("tailclip"), options({}, line));
    EXPECT_EQ(r.out, line.substr(line.size() - 76));
    EXPECT_EQ(r.status, 0);
}

TEST(TailclipRun, WriteErrorIsReported) {
    SUITE_REQUIRE(testing_support::failing_output().need);
    RunOptions o = options({}, "abc\n");
    o.stdout_path = testing_support::failing_output().path;
    auto r = run_program(program_path("tailclip"), o);
    EXPECT_EQ(r.err, "tailclip: write error: " + testing_support::failing_output().reason + "\n");
    EXPECT_EQ(r.status, 1);
}

TEST(TailclipRun, DirectoryOnStandardInputIsAReadError) {
    testing_support::TempDir dir;
    RunOptions o;
    o.stdin_path = dir.path();
    auto r = run_program(program_path("tailclip"), o);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tailclip: read error: standard input: Is a directory\n");
    EXPECT_EQ(r.status, 1);
}

} // namespace
