#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "chainup.hpp"
#include "line_reader.hpp"
#include "program.hpp"
#include "run_program.hpp"
#include "writer.hpp"

using namespace std::string_literals;
using chainup::FileEnd;

namespace {

struct Case {
    const char* name;
    std::vector<std::string> files; // joined in order; all but the last read to their end
    std::string output;             // everything written
    FileEnd end;                    // how the last file ended
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Each case is read with small and large refills so that line ends fall on
// both sides of a block boundary, and a CR and its newline in two blocks.
void expect_joined(const Case& c) {
    for (std::size_t chunk : {1u, 2u, 3u, 5u, 4096u}) {
        std::string result;
        seq::Writer out(&result);
        chainup::Joiner join(out);
        for (std::size_t k = 0; k < c.files.size(); ++k) {
            auto in = seq::LineReader::from_memory(c.files[k], chunk);
            FileEnd end = join.append(in, k > 0);
            EXPECT_EQ(end, k + 1 == c.files.size() ? c.end : FileEnd::done) << "file " << k;
        }
        join.finish();
        EXPECT_TRUE(out.close());
        EXPECT_EQ(result, c.output) << "chunk " << chunk;
    }
}

class JoinCases : public ::testing::TestWithParam<Case> {};

TEST_P(JoinCases, WritesTheFileLines) {
    expect_joined(GetParam());
}

const std::string long_y(3000, 'y');

INSTANTIATE_TEST_SUITE_P(
    Chainup, JoinCases,
    ::testing::Values(
        Case{"no_file", {}, "\n", FileEnd::done},
        // Nothing is written for a file that fails, the separator included;
        // the leading blank line is written all the same.
        Case{"empty_first_file", {""}, "\n", FileEnd::no_first_line},
        Case{"empty_file", {"\nA\n", ""}, "\nA\n", FileEnd::no_first_line},
        Case{"only_leading_blank", {"\nA\n", "\n"}, "\nA\n", FileEnd::no_second_line},
        Case{"first_file", {"\nMon A\ncall one\n\f\n"}, "\nMon A\ncall one\n", FileEnd::done},
        Case{"later_file",
             {"\nA\n", "\nTue B\ncall two\n"},
             "\nA\n\f\nTue B\ncall two\n",
             FileEnd::done},
        Case{"first_line_not_blank_kept",
             {"\nA\n", "Mon A\nx\n"},
             "\nA\n\f\nMon A\nx\n",
             FileEnd::done},
        Case{"second_blank_line_kept", {"\n\nMon A\n"}, "\n\nMon A\n", FileEnd::done},
        Case{"blank_last_line_kept", {"\nMon A\n\n"}, "\nMon A\n\n", FileEnd::done},
        Case{"only_separator_first", {"\f\n"}, "\n", FileEnd::done},
        Case{"only_separator_later", {"\nA\n", "\f\n"}, "\nA\n\f\n", FileEnd::done},
        Case{"closing_separator_without_newline", {"\nMon A\n\f"}, "\nMon A\n", FileEnd::done},
        Case{"closing_separator_with_text", {"\nMon A\n\fend\n"}, "\nMon A\n", FileEnd::done},
        Case{"inner_separators_kept_whole",
             {"\nA\n\f1\n\f2\n\f3\nB\n"},
             "\nA\n\f1\n\f2\n\f3\nB\n",
             FileEnd::done},
        Case{"only_last_of_closing_run_dropped", {"\nA\n\f1\n\f2\n"}, "\nA\n\f1\n", FileEnd::done},
        Case{"last_line_without_newline", {"\nMon A\nx"}, "\nMon A\nx", FileEnd::done},
        // The separator never joins the line before it.
        Case{"separator_after_unfinished_line",
             {"\nx", "\nTue B\n"},
             "\nx\n\f\nTue B\n",
             FileEnd::done},
        // Whole lines: a long last line is dropped only when it begins with a
        // form feed, and a form feed inside it changes nothing.
        Case{"long_last_line_kept",
             {"\nA\n" + long_y + "\fz\n"},
             "\nA\n" + long_y + "\fz\n",
             FileEnd::done},
        Case{"long_closing_separator_dropped", {"\nA\n\f" + long_y}, "\nA\n", FileEnd::done},
        Case{"long_first_line_kept", {long_y + "\n"}, "\n" + long_y + "\n", FileEnd::done},
        // A NUL is an ordinary byte: "\0\n" is not a leading blank line.
        Case{"nul_line_is_not_blank", {"\0\nA\0B\n"s}, "\n\0\nA\0B\n"s, FileEnd::done}),
    [](const auto& info) { return std::string(info.param.name); });

const std::string mark = "\xEF\xBB\xBF"; // a UTF-8 byte-order mark

// Files whose lines end in CR LF, or in either. The leading blank line takes
// the end of the first file's first line; a separator, and the end written
// before it, that of the first line of the file it comes before, or of the
// most recent line read that had one.
class JoinLineEndCases : public ::testing::TestWithParam<Case> {};

TEST_P(JoinLineEndCases, WritesTheFileLines) {
    expect_joined(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Chainup, JoinLineEndCases,
    ::testing::Values(
        Case{"worked_example",
             {"\r\nMon A\r\ncall one\r\n\f\r\n", "\r\nTue B\r\ncall two\r\n"},
             "\r\nMon A\r\ncall one\r\n\f\r\nTue B\r\ncall two\r\n",
             FileEnd::done},
        Case{"leading_blank_from_first_line", {"Mon A\r\nx\n"}, "\r\nMon A\r\nx\n", FileEnd::done},
        Case{"leading_blank_from_first_file_only",
             {"\nA\r\n", "\r\nB\r\n"},
             "\nA\r\n\f\r\nB\r\n",
             FileEnd::done},
        Case{"first_line_without_end", {"Mon A"}, "\nMon A", FileEnd::done},
        Case{"only_leading_blank", {"\r\n"}, "\r\n", FileEnd::no_second_line},
        Case{"closing_separator_dropped", {"\r\nA\r\n\f\r\n"}, "\r\nA\r\n", FileEnd::done},
        Case{"separator_from_joined_file",
             {"\r\nA\r\n", "\nB\n"},
             "\r\nA\r\n\f\nB\n",
             FileEnd::done},
        Case{"separator_from_joined_first_line",
             {"\nA\n", "Mon B\r\nx\n"},
             "\nA\n\f\r\nMon B\r\nx\n",
             FileEnd::done},
        Case{"separator_from_line_before",
             {"\r\nA\r\n", "Mon B"},
             "\r\nA\r\n\f\r\nMon B",
             FileEnd::done},
        Case{"separator_from_dropped_leading_blank",
             {"\r\nA\r\n", "\nMon B"},
             "\r\nA\r\n\f\nMon B",
             FileEnd::done},
        Case{"end_before_separator_takes_its_end",
             {"\r\nA\r\nx", "\r\nB\r\n"},
             "\r\nA\r\nx\r\n\f\r\nB\r\n",
             FileEnd::done},
        Case{"end_before_separator_mixed",
             {"\nA\nx", "\r\nB\r\n"},
             "\nA\nx\r\n\f\r\nB\r\n",
             FileEnd::done},
        // A CR that is not right before a newline is an ordinary byte.
        Case{"lone_cr_at_the_end",
             {"\r\nA\r\nx\r", "\r\nB\r\n"},
             "\r\nA\r\nx\r\r\n\f\r\nB\r\n",
             FileEnd::done},
        Case{"lone_cr_only", {"\r"}, "\n\r", FileEnd::done},
        Case{"cr_line_is_not_blank", {"\r\r\nA\r\n"}, "\r\n\r\r\nA\r\n", FileEnd::done},
        Case{"ctrl_z_is_text", {"\x1a\r\nA\r\n\x1a"}, "\r\n\x1a\r\nA\r\n\x1a", FileEnd::done},
        // A byte-order mark is looked past on a file's first line, and goes
        // with that line.
        Case{"mark_leading_blank_dropped",
             {mark + "\r\nA\r\n", mark + "\nB\n"},
             "\r\nA\r\n\f\nB\n",
             FileEnd::done},
        Case{"mark_only_leading_blank",
             {"\r\nA\r\n", mark + "\r\n"},
             "\r\nA\r\n",
             FileEnd::no_second_line},
        Case{"mark_first_line_kept",
             {mark + "Mon A\r\n"},
             "\r\n" + mark + "Mon A\r\n",
             FileEnd::done},
        Case{"mark_only_separator_dropped",
             {"\r\nA\r\n", mark + "\f\r\n"},
             "\r\nA\r\n\f\r\n",
             FileEnd::done},
        Case{"mark_only_separator_without_end", {mark + "\f"}, "\n", FileEnd::done},
        Case{"mark_separator_not_last_kept",
             {mark + "\f\r\nA\r\n"},
             "\r\n" + mark + "\f\r\nA\r\n",
             FileEnd::done},
        Case{"mark_on_second_line_is_text",
             {"\r\n" + mark + "\f\r\n"},
             "\r\n" + mark + "\f\r\n",
             FileEnd::done}),
    [](const auto& info) { return std::string(info.param.name); });

// "-" is standard input, joined where it stands among the files; each "-"
// reads on from where standard input stands, so a second one finds it ended,
// as an empty file. A file named "-" is reached by a path to it.
TEST(Run, ADashIsStandardInput) {
    testing_support::TempDir dir;
    dir.write("a", "\nMon A\na\n");
    dir.write("-", "\nMon F\nfile\n");
    const std::string a = dir.file("a");
    const std::string stdin_seq = "\nTue S\nstdin\n\f\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string out;
        std::string err;
        int status;
    };
    const Case cases[] = {
        {"between_files",
         {a, "-", a},
         stdin_seq,
         "\nMon A\na\n\f\nTue S\nstdin\n\f\nMon A\na\n",
         "",
         0},
        {"first_sets_the_leading_line_end",
         {"-", a},
         "Tue S\r\nstdin\r\n",
         "\r\nTue S\r\nstdin\r\n\f\nMon A\na\n",
         "",
         0},
        {"second_dash_finds_the_input_ended",
         {"-", "-", a},
         stdin_seq,
         "\nTue S\nstdin\n",
         "Can't get 1st line\n",
         2},
        {"empty_input", {a, "-"}, "", "\nMon A\na\n", "Can't get 1st line\n", 2},
        {"only_a_leading_blank_line", {"-"}, "\n", "\n", "Can't get 2nd line\n", 3},
        {"path_to_a_file_named_dash", {dir.file("-")}, stdin_seq, "\nMon F\nfile\n", "", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> args(c.args.begin(), c.args.end());
        seq::MemoryRun result = seq::run_in_memory(chainup::run, "chainup", args, c.input, {}, 5);
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
    }
}

} // namespace
