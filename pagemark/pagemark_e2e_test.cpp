#include <gtest/gtest.h>
#include <string>

#include "run_program.hpp"

using testing_support::program_path;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::TempDir;

namespace {

TEST(PagemarkEndToEnd, WorkedExampleThroughAPipe) {
    std::string input = "\nMon A\ntitle 1\ncall one\n\nTue B\ntitle 2\ncall two\n\n\nWed C\n"
                        "title 3\n \ncall three\n";
    // Arguments are not read: the filter always takes standard input, and
    // says so.
    auto result =
        run_program(program_path("pagemark"), RunOptions{.args = {"no-such-file"}, .input = input});
    EXPECT_EQ(result.out, "\f\nMon A\ntitle 1\ncall one\n\f\nTue B\ntitle 2\ncall two\n"
                          "\f\nWed C\ntitle 3\n \ncall three\n");
    EXPECT_EQ(result.err, "pagemark: arguments are ignored; reading standard input\n");
    EXPECT_EQ(result.status, 0);
}

// Many blocks of input, with lines far longer than the reader's block: every
// byte arrives, in order, and each blank line before a date line is replaced.
TEST(PagemarkEndToEnd, LargeInputWithHugeLines) {
    std::string huge(300000, 'h');
    std::string input, expected;
    for (int i = 0; i < 2000; ++i) {
        input += "\nMon " + std::to_string(i) + "\ntitle\n" + (i % 100 == 0 ? huge : "call") + "\n";
        expected +=
            "\f\nMon " + std::to_string(i) + "\ntitle\n" + (i % 100 == 0 ? huge : "call") + "\n";
    }
    auto result = run_program(program_path("pagemark"), RunOptions{.input = input});
    EXPECT_TRUE(result.out == expected) << "output of " << result.out.size() << " bytes differs";
    EXPECT_EQ(result.status, 0);
}

// A file of CR LF lines read from a regular file, which is mapped one window
// (1 MiB) at a time: a blank line whose CR ends the first window and whose
// newline begins the next is still one blank line, and its separator takes
// its CR LF.
TEST(PagemarkEndToEnd, CrLfLineAcrossTheEndOfAWindow) {
    const std::size_t window = 1024 * 1024;
    std::string head = "\r\nMon 0\r\n", filler;
    while (head.size() + filler.size() + 40 < window - 1)
        filler += "HEADS STAR THRU\r\n";
    filler += std::string(window - 1 - head.size() - filler.size() - 2, 'c') + "\r\n";
    std::string input = head + filler + "\r\nTue B\r\ncall\r\n";
    ASSERT_EQ(input[window - 1], '\r');
    ASSERT_EQ(input[window], '\n');
    TempDir dir;
    dir.write("in.seq", input);
    auto result =
        run_program(program_path("pagemark"), RunOptions{.stdin_path = dir.file("in.seq")});
    EXPECT_TRUE(result.out == "\f\r\nMon 0\r\n" + filler + "\f\r\nTue B\r\ncall\r\n")
        << "output of " << result.out.size() << " bytes differs";
    EXPECT_EQ(result.status, 0);
}

TEST(PagemarkEndToEnd, WriteErrorIsReported) {
    SUITE_REQUIRE(testing_support::failing_output().need);
    auto result = run_program(
        program_path("pagemark"),
        RunOptions{.input = "\nMon A\nx\n", .stdout_path = testing_support::failing_output().path});
    EXPECT_EQ(result.err,
              "pagemark: write error: " + testing_support::failing_output().reason + "\n");
    EXPECT_EQ(result.status, 1);
}

TEST(PagemarkEndToEnd, ReadErrorIsReported) {
    TempDir dir;
    auto result = run_program(program_path("pagemark"), RunOptions{.stdin_path = dir.path()});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "pagemark: read error: standard input: Is a directory\n");
    EXPECT_EQ(result.status, 1);
}

} // namespace
