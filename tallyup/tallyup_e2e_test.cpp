/*
 * Runs the built tallyup program as a child process and checks its standard output, standard error
 * and exit status. One table covers argument counts, the short help, unopenable names and the two
 * environment variables, all against one small file in a temporary working directory. Separate
 * tests cover a title starting with NUL, a directory argument, a failing standard output, a file
 * of many megabytes and a CR LF file whose line ends straddle the mapped windows.
 */
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "run_program.hpp"

using namespace std::string_literals;
using testing_support::program_path;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::TempDir;

namespace {

// The short help, expected on standard error for a lone -h with status 0; its first line carries
// the version text.
const std::string help = "tallyup [-h|filename] (tallyup V1.1)\n"
                         "  -h: print this help message\n"
                         "  read sequences from filename file\n"
                         "  re-number sequence number from 1 (default)\n"
                         "  output to stdout (standard output)\n"
                         "  env TALLYUP_LABEL used for label characters, such as:\n"
                         "  TALLYUP_LABEL=\"easy c1\" tallyup tmp1 > tmp2\n"
                         "  env TALLYUP_START_NUMBER used for start number, such as:\n"
                         "  TALLYUP_START_NUMBER=\"12\" tallyup tmp1 > tmp2\n"
                         "  TALLYUP_LABEL=\"easy c1\" TALLYUP_START_NUMBER=\"12\" tallyup tmp1 > "
                         "tmp2\n";

// Two sequences, each a date line (Mon A, Tue B) followed by its title; numbered gives the
// expected copy with the text after each title's last space replaced, so numbered("1", "2") is the
// plain run.
const std::string two_titles = "\nMon A\nBasic warmup 7\nx\n\f\nTue B\nPlus 3\ny\n";

std::string numbered(const std::string& first, const std::string& second) {
    return "\nMon A\nBasic warmup " + first + "\nx\n\f\nTue B\nPlus " + second + "\ny\n";
}

testing_support::RunResult run_tallyup(std::vector<std::string> args,
                                       std::string stdout_path = "") {
    RunOptions options;
    options.args = std::move(args);
    options.stdout_path = std::move(stdout_path);
    return run_program(program_path("tallyup"), options);
}

struct Case {
    const char* name;
    std::vector<std::string> args; // "FILE" stands for the written file
    std::vector<std::pair<std::string, std::string>> env;
    std::string out;
    std::string err;
    int status;
};

TEST(TallyupCommand, ArgumentsEnvironmentMessagesAndStatus) {
    // Argument counts are checked before -h, so -h with a second argument is refused as two file
    // names; any other argument, -x included, is a file name. The start number follows the
    // plain-number rule: 12abc gives 12, an empty value or abc gives 0.
    const Case cases[] = {
        {"no_argument", {}, {}, "", "tallyup: missing file name, aborted\n", 1},
        {"two_files", {"FILE", "FILE"}, {}, "", "tallyup: only one file name, aborted\n", 1},
        {"help_with_a_second_argument",
         {"-h", "FILE"},
         {},
         "",
         "tallyup: only one file name, aborted\n",
         1},
        {"help", {"-h"}, {{"TALLYUP_LABEL", "x"}}, "", help, 0},
        {"other_option_is_a_file_name", {"-x"}, {}, "", "tallyup: can't open file: -x\n", 1},
        {"missing_file", {"no such file"}, {}, "", "tallyup: can't open file: no such file\n", 1},
        {"plain", {"FILE"}, {}, numbered("1", "2"), "", 0},
        {"start_12", {"FILE"}, {{"TALLYUP_START_NUMBER", "12"}}, numbered("12", "13"), "", 0},
        {"start_0", {"FILE"}, {{"TALLYUP_START_NUMBER", "0"}}, numbered("0", "1"), "", 0},
        {"start_minus_3", {"FILE"}, {{"TALLYUP_START_NUMBER", "-3"}}, numbered("-3", "-2"), "", 0},
        {"start_digits_then_letters",
         {"FILE"},
         {{"TALLYUP_START_NUMBER", "12abc"}},
         numbered("12", "13"),
         "",
         0},
        {"start_empty", {"FILE"}, {{"TALLYUP_START_NUMBER", ""}}, numbered("0", "1"), "", 0},
        {"start_without_digits",
         {"FILE"},
         {{"TALLYUP_START_NUMBER", "abc"}},
         numbered("0", "1"),
         "",
         0},
        {"empty_label_is_no_label", {"FILE"}, {{"TALLYUP_LABEL", ""}}, numbered("1", "2"), "", 0},
        {"label_and_start",
         {"FILE"},
         {{"TALLYUP_LABEL", "easy c1"}, {"TALLYUP_START_NUMBER", "12"}},
         "\nMon A\n             easy c1 12\nx\n\f\nTue B\n             easy c1 13\ny\n",
         "",
         0},
        // A label in UTF-8 is written as its bytes, whatever the system
        // keeps the environment in.
        {"label_in_utf8",
         {"FILE"},
         {{"TALLYUP_LABEL", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"}},
         "\nMon A\n             \xc3\xa9t\xc3\xa9 \xe2\x82\xac 1\nx\n\f\nTue B\n"
         "             \xc3\xa9t\xc3\xa9 \xe2\x82\xac 2\ny\n",
         "",
         0},
    };
    // Written once and shared by every case; each run starts in this directory, so the argument
    // FILE names it.
    TempDir dir;
    dir.write("FILE", two_titles);
    for (const auto& c : cases) {
        RunOptions options;
        options.args = c.args;
        options.env = c.env;
        options.cwd = dir.path();
        auto result = run_program(program_path("tallyup"), options);
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
    }
}

TEST(TallyupCommand, TitleStartingWithNulStopsAfterTheLinesBeforeIt) {
    TempDir dir;
    dir.write("f", "\nMon A\n\0 7\nrest\n"s);
    auto result = run_tallyup({dir.file("f")});
    // The title is the third line: the lines before it are copied, the error text goes to standard
    // output, nothing after it is written, and the status is 4.
    EXPECT_EQ(result.out, "\nMon A\nerror this line 3\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 4);
}

TEST(TallyupCommand, ADirectoryIsAReadErrorNotAnEmptyFile) {
    TempDir dir;
    auto result = run_tallyup({dir.path()});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tallyup: read error: " + dir.path() + ": Is a directory\n");
    EXPECT_EQ(result.status, 1);
}

TEST(TallyupCommand, AFailedWriteIsReported) {
    SUITE_REQUIRE(testing_support::failing_output().need);
    TempDir dir;
    dir.write("f", two_titles);
    auto result = run_tallyup({dir.file("f")}, testing_support::failing_output().path);
    EXPECT_EQ(result.err,
              "tallyup: write error: " + testing_support::failing_output().reason + "\n");
    EXPECT_EQ(result.status, 1);
}

// A file far larger than the read and write blocks, with long lines and
// binary bytes, comes out whole with every title renumbered.
TEST(TallyupCommand, RenumbersAFileLargerThanItsBuffers) {
    // 3000 sequences of about 5 KB each, some 15 MB in all, well past the one-mebibyte read and
    // write blocks; title i reads Figure i*7 and must come out as Figure i.
    std::string input = "\n", expected = "\n";
    const std::string body = "heads star thru \0\x01\xff\n"s + std::string(5000, 'b') + "\n";
    for (int i = 1; i <= 3000; ++i) {
        if (i > 1) {
            input += "\f\n";
            expected += "\f\n";
        }
        // Every seventh date line is 3005 bytes long instead of 15.
        std::string date = "Thu " + std::string(i % 7 == 0 ? 3000 : 10, 'd') + "\n";
        input += date + "Figure " + std::to_string(i * 7) + "\n" + body;
        expected += date + "Figure " + std::to_string(i) + "\n" + body;
    }
    TempDir dir;
    dir.write("big", input);
    auto result = run_tallyup({dir.file("big")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // EXPECT_TRUE on the comparison keeps a failure message to the output size instead of printing
    // megabytes of text.
    EXPECT_TRUE(result.out == expected) << "output differs, " << result.out.size() << " bytes";
}

// A CR LF file keeps its ends, also where a CR and its newline lie on two
// sides of the end of a mapped window (every mebibyte): here a title line's
// CR at the end of the first window and a date line's CR at the end of the
// second.
TEST(TallyupCommand, RenumbersACrLfFileAcrossMappedWindows) {
    const std::size_t window = 1 << 20;
    std::string input = "\r\n", expected = "\r\n";
    // pad_to(offset) appends offset minus the current size minus two filler bytes and a CR LF, so
    // the input then ends exactly at offset. First call: size 2, offset 1048576 - 1 - 15 =
    // 1048560, so 1048556 bytes of b and the CR LF.
    auto pad_to = [&](std::size_t offset) {
        std::string pad(offset - input.size() - 2, 'b');
        pad += "\r\n";
        input += pad;
        expected += pad;
    };
    pad_to(window - 1 - std::string("Mon A\r\nFigure 7").size());
    input += "Mon A\r\nFigure 7\r\n";
    expected += "Mon A\r\nFigure 1\r\n";
    // Figure 7 starts at 1048567, so its 7 is at 1048574 and its CR at 1048575, the last byte of
    // the first window, with the newline at 1048576.
    ASSERT_EQ(input.find("7\r\n") + 1, window - 1);
    pad_to(2 * window - 1 - std::string("\f\r\nTue B").size());
    input += "\f\r\nTue B\r\nPlus 3\r\nend";
    expected += "\f\r\nTue B\r\nPlus 2\r\nend";
    // Tue B begins three bytes past the padded offset, so its CR lands at 2 * window - 1 =
    // 2097151; the last line, end, has no line end and is copied as it is.
    ASSERT_EQ(input.find("Tue B\r\n") + 5, 2 * window - 1);
    TempDir dir;
    dir.write("crlf", input);
    auto result = run_tallyup({dir.file("crlf")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out == expected) << "output differs, " << result.out.size() << " bytes";
}

} // namespace
