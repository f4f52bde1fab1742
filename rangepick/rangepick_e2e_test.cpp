#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "text.hpp"

using namespace std::string_literals;
using testing_support::crlf;
using testing_support::RunOptions;
using testing_support::TempDir;

namespace {

// Three well-formed sequences: the leading blank line, then date line, title
// line and one body line each, set apart by separator lines.
const std::string three =
    "\nMon 1\nFirst 10\nb1\n\f\nTue 2\nSecond 20\nb2\n\f\nWed 3\nThird 30\nb3\n";
const std::string seq1 = "\nMon 1\nFirst 10\nb1\n";
const std::string seq2 = "Tue 2\nSecond 20\nb2\n";
const std::string seq3 = "Wed 3\nThird 30\nb3\n";

std::string report(int selected, int total) {
    return "00reader.txt is created (" + std::to_string(selected) + " from " +
           std::to_string(total) + " sequence(s))\n0Xreader.txt is created (" +
           std::to_string(total - selected) + " from " + std::to_string(total) +
           " sequence(s))\nThank you for using rangepick V2.0, Tavrin.\n";
}

const std::string usage = "rangepick V2.0 usage:\n"
                          "  rangepick [-t|-q|-tq|-qt] start_seq_no,end_seq_no filename\n"
                          "  rangepick [-t|-q|-tq|-qt] M-61,M-30 filename\n"
                          "  '$' or 'M' in seq_no means last number of sequence\n"
                          "  start_seq_no or end_seq_no can be empty (defualt: 1,M)\n"
                          "  -t option looks sequence's header for sequence number\n"
                          "  -q option for quiet mode (no message)\n"
                          "  env QUIET_RANGEPICK=1, same as -q option\n";

const std::string cant_open = "rangepick: can't open file: ";
const std::string greater =
    "rangepick: start sequence number is greater than end sequence number, aborted\n";

struct Case {
    const char* name;
    std::vector<std::string> args; // "IN" stands for the input file's path
    std::string file;              // content of the input file
    std::string err;               // "IN" stands for the input file's path
    int status;
    std::optional<std::string> selected; // nullopt: 00reader.txt must not exist
    std::optional<std::string> others;
    std::string input = {};
    std::vector<std::pair<std::string, std::string>> env = {};
};

std::string replace_in(std::string text, const std::string& path) {
    for (std::size_t at; (at = text.find("IN")) != std::string::npos;)
        text.replace(at, 2, path);
    return text;
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class RangepickRun : public ::testing::TestWithParam<Case> {};

TEST_P(RangepickRun, WritesTheExpectedFilesMessagesAndStatus) {
    const Case& c = GetParam();
    TempDir dir;
    dir.write("in.seq", c.file);
    RunOptions options;
    for (const auto& arg : c.args)
        options.args.push_back(arg == "IN" ? dir.file("in.seq") : arg);
    options.input = c.input;
    options.env = c.env;
    options.cwd = dir.path();
    auto result = testing_support::run_program(testing_support::program_path("rangepick"), options);
    EXPECT_EQ(result.err, replace_in(c.err, dir.file("in.seq")));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    for (auto [name, expected] :
         {std::pair{"00reader.txt", &c.selected}, {"0Xreader.txt", &c.others}}) {
        if (expected->has_value())
            EXPECT_EQ(dir.read(name), **expected) << name;
        else
            EXPECT_FALSE(dir.exists(name)) << name << " was created";
    }
}

const std::string big_line = std::string(2047, 'x') + "\f" + std::string(952, 'y') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Rangepick, RangepickRun,
    ::testing::Values(
        // The three routings of the worked example.
        Case{"middle", {"2,2", "IN"}, three, report(1, 3), 0, "\n" + seq2, seq1 + "\f\n" + seq3},
        Case{"first_two", {"1,2", "IN"}, three, report(2, 3), 0, seq1 + "\f\n" + seq2, "\n" + seq3},
        // The sequences after the range are counted for the report, and
        // for the check that the input did not change between two passes.
        Case{"first", {"1,1", "IN"}, three, report(1, 3), 0, seq1, "\n" + seq2 + "\f\n" + seq3},
        Case{"first_of_two_passes",
             {"-q", "1,M-2", "IN"},
             three,
             "",
             0,
             seq1,
             "\n" + seq2 + "\f\n" + seq3},
        Case{"last_two",
             {"2,3", "IN"},
             three,
             report(2, 3),
             0,
             "\n" + seq2 + "\f\n" + seq3,
             seq1 + "\f\n"},
        Case{"comma_alone_selects_all", {",", "IN"}, three, report(3, 3), 0, three, "\n"},
        Case{"dollar_alone", {"$", "IN"}, three, report(3, 3), 0, three, "\n"},
        Case{"m_minus_alone",
             {"M-1", "IN"},
             three,
             report(2, 3),
             0,
             seq1 + "\f\n" + seq2,
             "\n" + seq3},
        Case{"m_offsets",
             {"M-61,M-30", "IN"},
             three,
             "rangepick: start/end number (-58/-27) is not a positive number, aborted\n",
             1,
             std::nullopt,
             std::nullopt},
        Case{"start_past_the_end", {"5,9", "IN"}, three, report(0, 3), 0, "\n", three},
        Case{"empty_input", {"1,1", "IN"}, "", report(0, 1), 0, "", "\n"},
        Case{"closing_separator_not_counted",
             {"1,1", "IN"},
             "\nA\n\f\n",
             report(1, 2),
             0,
             "\nA\n",
             "\n"},
        Case{"open_end_keeps_last_separator",
             {"1,", "IN"},
             "\nA\n\f\n",
             report(2, 2),
             0,
             "\nA\n\f\n",
             "\n"},
        Case{"long_line_is_one_line",
             {"2,2", "IN"},
             "\n" + big_line + "\f\nB\n",
             report(1, 2),
             0,
             "\nB\n",
             "\n" + big_line + "\f\n"},
        Case{"nul_bytes_copied",
             {"1,1", "IN"},
             "\n\0A\n\f\nB\0\n"s,
             report(1, 2),
             0,
             "\n\0A\n"s,
             "\nB\0\n"s},
        // Title numbers.
        Case{"t_option",
             {"-t", "20,30", "IN"},
             three,
             "00reader.txt is created, start-end: 2-3, 2 from 3 sequence(s)\n"
             "0Xreader.txt is created (1 from 3 sequence(s))\n"
             "Thank you for using rangepick V2.0, Tavrin.\n",
             0,
             "\n" + seq2 + "\f\n" + seq3,
             seq1 + "\f\n"},
        Case{"t_start_not_found",
             {"-t", "99,30", "IN"},
             three,
             "rangepick: start/end number (0/3) is not a positive number, aborted\n",
             1,
             std::nullopt,
             std::nullopt},
        Case{"t_end_not_found",
             {"-tq", "10,99", "IN"},
             three,
             greater,
             1,
             std::nullopt,
             std::nullopt},
        Case{"t_title_without_space",
             {"-tq", "5,5", "IN"},
             "\nMon\nT 1\n\f\nTue\nNoSpace\n",
             "rangepick: -t opt tile line error: NoSpace\nrangepick: -t opt tile line error: "
             "NoSpace\n",
             0,
             "\nTue\nNoSpace\n",
             "\nMon\nT 1\n\f\n"},
        Case{"t_leading_separator",
             {"-tq", "5,5", "IN"},
             "\f\nMon\nT 5\n",
             "",
             0,
             "\nMon\nT 5\n",
             "\f\n"},
        // CR LF files come out in CR LF, the leading blank line included; a
        // byte-order mark before the first separator line numbers sequences
        // alike in all three passes.
        Case{"crlf_file",
             {"2,2", "IN"},
             crlf(three),
             report(1, 3),
             0,
             crlf("\n" + seq2),
             crlf(seq1 + "\f\n" + seq3)},
        Case{"crlf_t_marked_separator",
             {"-t", "6,6", "IN"},
             "\xEF\xBB\xBF" + crlf("\f\nMon\nT 5\n\f\nTue\nT 6\n"),
             "00reader.txt is created, start-end: 3-3, 1 from 3 sequence(s)\n"
             "0Xreader.txt is created (2 from 3 sequence(s))\n"
             "Thank you for using rangepick V2.0, Tavrin.\n",
             0,
             crlf("\nTue\nT 6\n"),
             "\xEF\xBB\xBF" + crlf("\f\nMon\nT 5\n\f\n")},
        // Quiet runs.
        Case{"q_option", {"-q", "2,2", "IN"}, three, "", 0, "\n" + seq2, seq1 + "\f\n" + seq3},
        Case{"qt_option", {"-qt", "20,20", "IN"}, three, "", 0, "\n" + seq2, seq1 + "\f\n" + seq3},
        Case{"quiet_env_zero",
             {"2,2", "IN"},
             three,
             "",
             0,
             "\n" + seq2,
             seq1 + "\f\n" + seq3,
             "",
             {{"QUIET_RANGEPICK", "0"}}},
        Case{"quiet_env_empty",
             {"2,2", "IN"},
             three,
             "",
             0,
             "\n" + seq2,
             seq1 + "\f\n" + seq3,
             "",
             {{"QUIET_RANGEPICK", ""}}},
        // The file name typed at the prompt.
        Case{"prompt",
             {"2,2"},
             three,
             "rangepick: type in input file name: " + report(1, 3),
             0,
             "\n" + seq2,
             seq1 + "\f\n" + seq3,
             "  \n in.seq  other\n"},
        Case{"prompt_no_word",
             {"2,2"},
             three,
             "rangepick: type in input file name: " + cant_open + "\n" + cant_open + "\n",
             1,
             std::nullopt,
             std::nullopt,
             " \n"},
        Case{"prompt_before_range_check",
             {"1x"},
             three,
             "rangepick: type in input file name: rangepick: argument has unexpected characer(s), "
             "aborted\n",
             1,
             std::nullopt,
             std::nullopt,
             "in.seq\n"},
        // Argument forms and their messages.
        Case{"no_arguments",
             {},
             three,
             "rangepick: need numbers and/or filename, aborted\n",
             1,
             std::nullopt,
             std::nullopt},
        Case{"help", {"-h"}, three, usage, 1, std::nullopt, std::nullopt},
        Case{"help_long", {"-help"}, three, usage, 1, std::nullopt, std::nullopt},
        Case{"version", {"-v"}, three, "rangepick V2.0\n", 1, std::nullopt, std::nullopt},
        Case{"wrong_option",
             {"-5"},
             three,
             "rangepick: wrong option -5, aborted\n",
             1,
             std::nullopt,
             std::nullopt},
        Case{"unknown_option",
             {"-h", "1,3", "IN"},
             three,
             "rangepick: unknown option: -h\n",
             1,
             std::nullopt,
             std::nullopt},
        Case{"two_files_after_range",
             {"1,3", "IN", "IN"},
             three,
             "rangepick: unknown option: 1,3\n",
             1,
             std::nullopt,
             std::nullopt},
        Case{"option_as_range",
             {"-t", "1,3"},
             three,
             "rangepick: argument has unexpected characer(s), aborted\n",
             1,
             std::nullopt,
             std::nullopt},
        Case{"four_arguments",
             {"1,3", "IN", "IN", "IN"},
             three,
             cant_open + "\n" + cant_open + "\n",
             1,
             std::nullopt,
             std::nullopt},
        Case{"two_commas",
             {"1,2,3", "IN"},
             three,
             "rangepick: argument has 2 ',' characters, aborted\n",
             1,
             std::nullopt,
             std::nullopt},
        Case{"unexpected_first",
             {"x,1,2", "IN"},
             three,
             "rangepick: argument has unexpected characer(s), aborted\n",
             1,
             std::nullopt,
             std::nullopt},
        Case{"longest_range",
             {std::string(2047, '1'), "IN"},
             three,
             greater.substr(0, 0) + report(3, 3),
             0,
             three,
             "\n"},
        Case{"range_too_long",
             {std::string(2048, '1'), "IN"},
             three,
             "rangepick: string length of argument is too large, aborted\n",
             1,
             std::nullopt,
             std::nullopt},
        Case{"start_greater", {"3,2", "IN"}, three, greater, 1, std::nullopt, std::nullopt},
        Case{"empty_range", {"", "IN"}, three, greater, 1, std::nullopt, std::nullopt},
        Case{"negative_end", {"-3", "IN"}, three, greater, 1, std::nullopt, std::nullopt},
        Case{"zero_start",
             {"0,5", "IN"},
             three,
             "rangepick: start/end number (0/5) is not a positive number, aborted\n",
             1,
             std::nullopt,
             std::nullopt},
        Case{"missing_file",
             {"1,3", "nothere"},
             three,
             cant_open + "nothere\n" + cant_open + "nothere\n",
             1,
             std::nullopt,
             std::nullopt},
        // A range of plain numbers is split in one pass, which opens the
        // input before the range checks, as the counting pass does.
        Case{"missing_file_range_refused",
             {"3,2", "nothere"},
             three,
             cant_open + "nothere\n" + greater,
             1,
             std::nullopt,
             std::nullopt},
        Case{"missing_file_dollar",
             {"1,$", "nothere"},
             three,
             cant_open + "nothere\n" + greater,
             1,
             std::nullopt,
             std::nullopt},
        Case{"missing_file_t",
             {"-t", "1,3", "nothere"},
             three,
             cant_open + "nothere\n" + cant_open + "nothere\n" + cant_open + "nothere\n" +
                 cant_open + "nothere\n",
             1,
             std::nullopt,
             std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The read error comes before the range checks and before any output file
// is made, whether the range needs the number of sequences or not.
TEST(RangepickFaults, ADirectoryAsInputIsAReadError) {
    for (const char* range : {"1,2", "3,2", "M-1,M"}) {
        TempDir dir;
        auto result =
            testing_support::run_program(testing_support::program_path("rangepick"),
                                         {.args = {range, dir.path()}, .cwd = dir.path()});
        EXPECT_EQ(result.err, "rangepick: read error: " + dir.path() + ": Is a directory\n")
            << range;
        EXPECT_EQ(result.status, 1) << range;
        EXPECT_FALSE(dir.exists("00reader.txt")) << range;
    }
}

TEST(RangepickFaults, OutputsThatCannotBeCreatedStopTheRun) {
    // A directory stands where each output file should be created.
    for (const char* blocked : {"00reader.txt", "0Xreader.txt"}) {
        TempDir dir;
        dir.write("in.seq", three);
        ASSERT_TRUE(std::filesystem::create_directory(dir.file(blocked)));
        auto result = testing_support::run_program(testing_support::program_path("rangepick"),
                                                   {.args = {"2,2", "in.seq"}, .cwd = dir.path()});
        EXPECT_EQ(result.err, std::string("rangepick: can't open file: ") + blocked + "\n");
        EXPECT_EQ(result.status, 1);
    }
}

// Cutting a range out of an earlier result must not empty that result first.
TEST(RangepickFaults, AnOutputFileAsInputIsRefusedUntouched) {
    for (const char* name : {"00reader.txt", "0Xreader.txt"}) {
        TempDir dir;
        dir.write(name, three);
        auto result = testing_support::run_program(testing_support::program_path("rangepick"),
                                                   {.args = {"2,2", name}, .cwd = dir.path()});
        EXPECT_EQ(result.err,
                  std::string("rangepick: input file is output file ") + name + ", aborted\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(dir.read(name), three);
    }
}

// An input that cannot be read twice (a pipe, a FIFO) is copied once into a
// temporary file, which the passes read instead and which is gone at the
// end; the messages name the input as given. Ranges that need the number of
// sequences ("$", "M", -t) show that every pass saw the whole input.
TEST(RangepickFaults, AnInputThatCannotBeReadTwiceIsCopiedOnce) {
    SUITE_REQUIRE(testing_support::shell());
    const std::string report_2_3 = "00reader.txt is created (2 from 3 sequence(s))\n"
                                   "0Xreader.txt is created (1 from 3 sequence(s))\n"
                                   "Thank you for using rangepick V2.0, Tavrin.\n";
    struct Case {
        const char* name;
        std::string command; // run by bash in the folder, with in.seq there
        std::string err;
    };
    const Case cases[] = {
        {"pipe_as_dev_stdin", "cat in.seq | rangepick 2,$ /dev/stdin", report_2_3},
        {"fifo", "mkfifo fifo && { cat in.seq > fifo & } && rangepick M-1,M fifo", report_2_3},
        {"process_substitution", "rangepick -tq 20,30 <(cat in.seq)", ""},
        // Plain numbers: one pass, which needs no copy.
        {"pipe_plain_numbers", "cat in.seq | rangepick 2,3 /dev/stdin", report_2_3},
        {"fifo_plain_numbers", "mkfifo fifo && { cat in.seq > fifo & } && rangepick 2,5 fifo",
         report_2_3},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("in.seq", three);
        std::filesystem::create_directory(dir.file("tmp"));
        std::string command = "rangepick() { " + testing_support::shell_command("rangepick") +
                              " \"$@\"; }; " + c.command;
        auto result = testing_support::run_program(
            "/bin/bash",
            {.args = {"-c", command}, .env = {{"TMPDIR", dir.file("tmp")}}, .cwd = dir.path()});
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(dir.read("00reader.txt"), "\n" + seq2 + "\f\n" + seq3) << c.name;
        EXPECT_EQ(dir.read("0Xreader.txt"), seq1 + "\f\n") << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp"))) << c.name;
    }
}

// The copy needs a folder for temporary files: without one, the run ends
// before any output file is made.
TEST(RangepickFaults, NoTemporaryCopyEndsTheRun) {
    if (!std::filesystem::exists("/dev/stdin"))
        GTEST_SKIP() << "no /dev/stdin on this system";
    TempDir dir;
    auto result = testing_support::run_program(testing_support::program_path("rangepick"),
                                               {.args = {"-q", "2,$", "/dev/stdin"},
                                                .input = three,
                                                .env = {{"TMPDIR", dir.file("missing")}},
                                                .cwd = dir.path()});
    EXPECT_EQ(result.err,
              "rangepick: can't make a temporary copy of /dev/stdin: No such file or directory\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(dir.exists("00reader.txt"));
}

// A range of plain numbers is split in the one pass that also counts: an
// input read once needs no folder for temporary files, and the report still
// names the true number of sequences.
TEST(RangepickFaults, AnInputReadOnceNeedsNoCopy) {
    if (!std::filesystem::exists("/dev/stdin"))
        GTEST_SKIP() << "no /dev/stdin on this system";
    struct Case {
        const char* range;
        std::string err;
        int status;
        std::optional<std::string> selected; // nullopt: 00reader.txt must not exist
        std::optional<std::string> others;
    };
    const Case cases[] = {
        {"2,3", report(2, 3), 0, "\n" + seq2 + "\f\n" + seq3, seq1 + "\f\n"},
        {",9", report(3, 3), 0, three, "\n"},
        {"3,2", greater, 1, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        TempDir dir;
        auto result = testing_support::run_program(testing_support::program_path("rangepick"),
                                                   {.args = {c.range, "/dev/stdin"},
                                                    .input = three,
                                                    .env = {{"TMPDIR", dir.file("missing")}},
                                                    .cwd = dir.path()});
        EXPECT_EQ(result.err, c.err) << c.range;
        EXPECT_EQ(result.status, c.status) << c.range;
        for (auto [name, expected] :
             {std::pair{"00reader.txt", &c.selected}, {"0Xreader.txt", &c.others}}) {
            if (expected->has_value())
                EXPECT_EQ(dir.read(name), **expected) << c.range << " " << name;
            else
                EXPECT_FALSE(dir.exists(name)) << c.range << " " << name << " was created";
        }
    }
}

TEST(RangepickFaults, AFailedWriteIsReported) {
    SUITE_REQUIRE(testing_support::symbolic_links());
    SUITE_REQUIRE(testing_support::failing_output().need);
    TempDir dir;
    dir.write("in.seq", three);
    std::filesystem::create_symlink(testing_support::failing_output().path,
                                    dir.file("0Xreader.txt"));
    auto result = testing_support::run_program(testing_support::program_path("rangepick"),
                                               {.args = {"2,2", "in.seq"}, .cwd = dir.path()});
    EXPECT_EQ(result.err, "rangepick: write error: 0Xreader.txt: " +
                              testing_support::failing_output().reason + "\n");
    EXPECT_EQ(result.status, 1);
}

// The option c, the listing and "-" through the program itself: standard
// output carries the selected sequences or the listing, no file is made,
// and a failure leaves standard output empty.
TEST(RangepickStreams, StandardOutputAndStandardInput) {
    struct Case {
        const char* name;
        std::vector<std::string> args; // "IN" stands for the input file's path
        std::string input;
        std::string out;
        std::string err;
        int status;
    };
    const std::string listing = "1\t10\tMon 1\tFirst 10\n2\t20\tTue 2\tSecond 20\n"
                                "3\t30\tWed 3\tThird 30\n";
    const Case cases[] = {
        {"c", {"-c", "2,2", "IN"}, "", "\n" + seq2, "", 0},
        {"titles_quiet", {"-tqc", "20,30", "IN"}, "", "\n" + seq2 + "\f\n" + seq3, "", 0},
        {"stdin_copied", {"-c", "M-1,", "-"}, three, "\n" + seq2 + "\f\n" + seq3, "", 0},
        {"list", {"-l", "IN"}, "", listing, "", 0},
        {"list_stdin", {"-l", "-"}, crlf(three), crlf(listing), "", 0},
        {"list_missing", {"-l", "nothere"}, "", "", cant_open + "nothere\n", 1},
        {"c_refused", {"-c", "3,2", "IN"}, "", "", greater, 1},
        {"c_twice", {"-cc", "1,2", "IN"}, "", "", "rangepick: unknown option: -cc\n", 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("in.seq", three);
        RunOptions options{.input = c.input, .cwd = dir.path()};
        for (const auto& arg : c.args)
            options.args.push_back(arg == "IN" ? dir.file("in.seq") : arg);
        auto result =
            testing_support::run_program(testing_support::program_path("rangepick"), options);
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"in.seq"}) << c.name;
    }
}

// Standard input that must be read twice is copied to TMPDIR; messages name
// it "-".
TEST(RangepickStreams, StandardInputIsNamedByADash) {
    TempDir dir;
    auto result = testing_support::run_program(testing_support::program_path("rangepick"),
                                               {.args = {"-q", "2,$", "-"},
                                                .input = three,
                                                .env = {{"TMPDIR", dir.file("missing")}},
                                                .cwd = dir.path()});
    EXPECT_EQ(result.err,
              "rangepick: can't make a temporary copy of -: No such file or directory\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(dir.names().empty());
}

const std::string old_selected = "old selected\n";
const std::string old_others = "old others\n";

// A folder with the input and the outputs of an earlier run.
void old_run(const TempDir& dir, const std::string& input = three) {
    dir.write("in.seq", input);
    dir.write("00reader.txt", old_selected);
    dir.write("0Xreader.txt", old_others);
}

// A split that succeeds replaces both files, which keep their permissions.
TEST(RangepickOutputs, ASplitReplacesBothFiles) {
    TempDir dir;
    old_run(dir);
    namespace fs = std::filesystem;
    fs::permissions(dir.file("00reader.txt"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::perms selected_perms = fs::status(dir.file("00reader.txt")).permissions();
    const fs::perms others_perms = fs::status(dir.file("0Xreader.txt")).permissions();
    auto result =
        testing_support::run_program(testing_support::program_path("rangepick"),
                                     {.args = {"-q", "2,2", "in.seq"}, .cwd = dir.path()});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.read("00reader.txt"), "\n" + seq2);
    EXPECT_EQ(dir.read("0Xreader.txt"), seq1 + "\f\n" + seq3);
    EXPECT_EQ(fs::status(dir.file("00reader.txt")).permissions(), selected_perms);
    EXPECT_EQ(fs::status(dir.file("0Xreader.txt")).permissions(), others_perms);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"00reader.txt", "0Xreader.txt", "in.seq"}));
}

// An output that cannot be made, after the other was opened: both files
// keep what they held, and the folder holds nothing new.
TEST(RangepickOutputs, AnOutputThatCannotBeMadeKeepsTheOther) {
    for (const char* blocked : {"00reader.txt", "0Xreader.txt"}) {
        TempDir dir;
        old_run(dir);
        std::filesystem::remove(dir.file(blocked));
        std::filesystem::create_directory(dir.file(blocked));
        const std::vector<std::string> before = dir.names();
        auto result = testing_support::run_program(testing_support::program_path("rangepick"),
                                                   {.args = {"2,2", "in.seq"}, .cwd = dir.path()});
        EXPECT_EQ(result.err, std::string("rangepick: can't open file: ") + blocked + "\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(dir.names(), before) << blocked;
        const std::string other =
            blocked == std::string("00reader.txt") ? "0Xreader.txt" : "00reader.txt";
        EXPECT_EQ(dir.read(other), other == "00reader.txt" ? old_selected : old_others) << blocked;
    }
}

// Failures in the middle of a split, made real through the shell: a disk
// that fills (a limit on file sizes), an output that leads to a device that
// refuses every write, and a read error after the outputs were opened (a
// fault injected by strace, where it can trace).
TEST(RangepickOutputs, AFailedSplitKeepsTheOldFiles) {
    SUITE_REQUIRE(testing_support::shell());
    std::string big = "\n";
    for (int i = 1; i <= 2000; ++i)
        big += "Mon " + std::to_string(i) + "\nFigure " + std::to_string(i) + "\n" +
               std::string(60, 'x') + "\n\f\n";
    const bool strace =
        testing_support::run_program("/bin/bash", {.args = {"-c", "strace -qq -o /dev/null true"}})
            .status == 0;
    const bool full = testing_support::failing_output().need.available;
    struct Case {
        const char* name;
        bool runs;
        std::string command; // run by bash in the folder, the program's words in "${rangepick[@]}"
        std::string err;
    };
    const Case cases[] = {
        {"disk_full", true, "ulimit -f 16; \"${rangepick[@]}\" 2,1999 in.seq",
         "rangepick: write error: 00reader.txt: File too large\n"},
        {"other_output_a_device", full,
         "ln -sf /dev/full 0Xreader.txt && \"${rangepick[@]}\" 2,1999 in.seq",
         "rangepick: write error: 0Xreader.txt: " + testing_support::failing_output().reason +
             "\n"},
        {"read_error", strace,
         "mkfifo fifo && { cat in.seq > fifo & } && traced -e trace=read "
         "-e inject=read:error=EIO:when=2 -P fifo \"${rangepick[@]}\" 2,3 fifo",
         "rangepick: read error: fifo: " + std::string(std::strerror(EIO)) + "\n"},
        {"title_lookup_cannot_open", strace,
         "traced -e trace=openat -e inject=openat:error=EACCES:when=2 -P in.seq "
         "\"${rangepick[@]}\" -t 2,3 in.seq",
         "rangepick: can't open file: in.seq\n"
         "rangepick: in.seq changed between its readings, aborted\n"},
    };
    for (const Case& c : cases) {
        if (!c.runs) {
            std::cout << c.name << ": skipped, not possible here\n";
            continue;
        }
        TempDir dir;
        old_run(dir, big);
        // strace says where it found a relative path; that is not the
        // program's to say. The leak check of a sanitizer build cannot work
        // under a tracer.
        std::string command =
            "rangepick=(" + testing_support::shell_command("rangepick") + "); " +
            "traced() { ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
            "strace -qq -o /dev/null \"$@\" 2>&1 >/dev/null | "
            "grep -v '^strace: Requested path' >&2; return ${PIPESTATUS[0]}; }; " +
            c.command;
        auto result =
            testing_support::run_program("/bin/bash", {.args = {"-c", command}, .cwd = dir.path()});
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(result.status, 1) << c.name;
        std::vector<std::string> names = dir.names();
        std::erase(names, "fifo");
        EXPECT_EQ(names, (std::vector<std::string>{"00reader.txt", "0Xreader.txt", "in.seq"}))
            << c.name;
        EXPECT_TRUE(dir.read("00reader.txt") == old_selected) << c.name;
        // A link to the device stands in for the old 0Xreader.txt.
        if (c.name != std::string("other_output_a_device")) {
            EXPECT_TRUE(dir.read("0Xreader.txt") == old_others) << c.name;
        }
    }
}

// An output that is a file with a second name, or a symbolic link, is
// written in place, through the link: every name shows the new content.
TEST(RangepickOutputs, LinksAreWrittenThrough) {
    TempDir dir;
    old_run(dir);
    std::filesystem::create_directory(dir.file("kept"));
    std::filesystem::create_hard_link(dir.file("0Xreader.txt"), dir.file("kept/others"));
    const bool symbolic = testing_support::symbolic_links().available;
    if (symbolic) {
        dir.write("kept/selected", old_selected);
        std::filesystem::remove(dir.file("00reader.txt"));
        std::filesystem::create_symlink("kept/selected", dir.file("00reader.txt"));
    }
    auto result =
        testing_support::run_program(testing_support::program_path("rangepick"),
                                     {.args = {"-q", "2,2", "in.seq"}, .cwd = dir.path()});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.read("0Xreader.txt"), seq1 + "\f\n" + seq3);
    EXPECT_EQ(dir.read("kept/others"), seq1 + "\f\n" + seq3);
    EXPECT_EQ(dir.read("00reader.txt"), "\n" + seq2);
    if (symbolic) {
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("00reader.txt")));
        EXPECT_EQ(dir.read("kept/selected"), "\n" + seq2);
    }
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"00reader.txt", "0Xreader.txt", "in.seq", "kept"}));
}

// A run stopped in the middle of its split by a signal removes its
// temporary files and leaves the old ones; one killed outright cannot, and
// leaves files whose names say what they are, which no pattern for the
// outputs takes for one.
TEST(RangepickOutputs, AnInterruptedSplitLeavesTheOldFiles) {
    SUITE_REQUIRE(testing_support::shell());
    // The split waits for the rest of its input, on a FIFO that the shell
    // keeps open, with both outputs open: then the signal comes. Job
    // control keeps SIGINT from being ignored in the background.
    const std::string split_then =
        "set -m; mkfifo fifo; \"${rangepick[@]}\" 1,2 fifo & pid=$!; exec 3>fifo; cat in.seq >&3; "
        "for i in $(seq 1 500); do [ $(ls | grep -c '\\.tmp$') = 2 ] && break; sleep 0.01; done; "
        "kill -";
    const testing_support::Need handled = testing_support::own_signal_handling();
    for (const char* signal : {"TERM", "INT", "HUP", "KILL"}) {
        if (signal != std::string("KILL") && !handled.available) {
            std::cout << signal << ": skipped, " << handled.reason << "\n";
            continue;
        }
        TempDir dir;
        old_run(dir);
        std::string command = "rangepick=(" + testing_support::shell_command("rangepick") + "); " +
                              split_then + signal +
                              " $pid; wait $pid; echo $?; exec 3>&-; rm fifo; ls *reader.txt";
        auto result =
            testing_support::run_program("/bin/bash", {.args = {"-c", command}, .cwd = dir.path()});
        const bool killed = signal == std::string("KILL");
        const int status = 128 + (killed                          ? 9
                                  : signal == std::string("TERM") ? 15
                                  : signal == std::string("INT")  ? 2
                                                                  : 1);
        EXPECT_EQ(result.out, std::to_string(status) + "\n00reader.txt\n0Xreader.txt\n") << signal;
        EXPECT_EQ(dir.read("00reader.txt"), old_selected) << signal;
        EXPECT_EQ(dir.read("0Xreader.txt"), old_others) << signal;
        std::vector<std::string> left = dir.names();
        std::erase(left, "00reader.txt");
        std::erase(left, "0Xreader.txt");
        std::erase(left, "in.seq");
        if (!killed) {
            EXPECT_TRUE(left.empty()) << signal << ": " << left.size() << " left";
            continue;
        }
        ASSERT_EQ(left.size(), 2u);
        EXPECT_TRUE(left[0].starts_with("00reader.txt.rangepick-") && left[0].ends_with(".tmp"))
            << left[0];
        EXPECT_TRUE(left[1].starts_with("0Xreader.txt.rangepick-") && left[1].ends_with(".tmp"))
            << left[1];
    }
}

} // namespace
