#include <gtest/gtest.h>
#include <span>
#include <string>

#include "line_reader.hpp"
#include "program.hpp"
#include "run_program.hpp"
#include "twocol.hpp"
#include "writer.hpp"

using namespace std::string_literals;
using testing_support::TempDir;

namespace {

struct Case {
    const char* name;
    std::string left;
    std::string right;
    std::string expected;
};

const std::string long_left = std::string(1500, 'L') + "\fMon \n";
const std::string long_right = std::string(2000, 'R') + "\n";

const Case cases[] = {
    {"worked_example", "Mon A\ncall one\ncall two\n", "Tue B\ncall three\n",
     "Mon A | Tue B\ncall one | call three\n"},
    {"left_empty", "", "a\nb\n", ""},
    {"right_empty", "a\nb\n", "", ""},
    {"left_shorter", "a\n", "x\ny\nz\n", "a | x\n"},
    {"empty_left_line", "\nb\n", "x\ny\n", " | x\nb | y\n"},
    {"empty_right_line", "a\nb\n", "\ny\n", "a | \nb | y\n"},
    {"left_last_line_without_newline", "a\nb", "x\ny\n", "a | x\nb | y\n"},
    {"right_last_line_without_newline", "a\nb\nc\n", "x\ny", "a | x\nb | y"},
    {"separator_lines_paired", "\f\nMon \n", "x\n\f\n", "\f | x\nMon  | \f\n"},
    {"nul_bytes_kept", "a\0b\n"s, "\0\n"s, "a\0b | \0\n"s},
    {"long_lines_paired_whole", long_left + "s\n", long_right + "t\n",
     std::string(1500, 'L') + "\fMon  | " + long_right + "s | t\n"},
    // Pairs larger than the output buffer go out piece by piece.
    {"lines_longer_than_the_output_buffer", std::string(200000, 'L') + "\na\n",
     std::string(150000, 'R') + "\nb",
     std::string(200000, 'L') + " | " + std::string(150000, 'R') + "\na | b"},
};

// The left line loses its whole end, newline or CR LF; the right line keeps
// its own. A CR that ends no line is text on either side.
const std::string mark = "\xEF\xBB\xBF";
const Case crlf_cases[] = {
    {"worked_example", "Mon A\r\ncall one\r\ncall two\r\n", "Tue B\r\ncall three\r\n",
     "Mon A | Tue B\r\ncall one | call three\r\n"},
    {"empty_lines", "\r\nb\r\n", "x\r\n\r\n", " | x\r\nb | \r\n"},
    {"mixed_ends", "a\r\nb\nc\r\n", "x\ny\r\nz\n", "a | x\nb | y\r\nc | z\n"},
    {"left_last_line_ends_in_cr", "a\r\nabc\r", "x\r\ny\r\n", "a | x\r\nabc\r | y\r\n"},
    {"right_last_line_without_end", "a\r\nb\r\n", "x\r\ny", "a | x\r\nb | y"},
    {"right_last_line_ends_in_cr", "a\r\nb\r\n", "x\r\ny\r", "a | x\r\nb | y\r"},
    {"cr_inside_and_before_the_end", "a\rb\r\r\n", "\r\r\n", "a\rb\r | \r\r\n"},
    {"separator_lines", "\f\r\n", "\f\r\n", "\f | \f\r\n"},
    {"byte_order_marks_are_text", mark + "a\r\n", mark + "x\r\n", mark + "a | " + mark + "x\r\n"},
    {"long_lines", std::string(3000, 'L') + "\r\n", std::string(3000, 'R') + "\r\n",
     std::string(3000, 'L') + " | " + std::string(3000, 'R') + "\r\n"},
};

// Lists two texts from memory, handed out `chunk` bytes at a time.
std::string list(const std::string& left_text, const std::string& right_text, std::size_t chunk) {
    auto left = seq::LineReader::from_memory(left_text, chunk);
    auto right = seq::LineReader::from_memory(right_text, chunk);
    std::string sink, messages;
    seq::Writer out(&sink), err_stream(&messages);
    seq::Messages err(err_stream, "twocol");
    EXPECT_EQ(twocol::list(left, "l", right, "r", out, err), 0);
    out.close();
    err_stream.close();
    EXPECT_EQ(messages, "");
    return sink;
}

TEST(List, PairsWholeLinesWhateverTheBlockSize) {
    for (const auto& table : {std::span<const Case>(cases), std::span<const Case>(crlf_cases)})
        for (const Case& c : table)
            for (std::size_t chunk : {1u, 2u, 3u, 4u, 64u, 4096u, 65536u})
                EXPECT_EQ(list(c.left, c.right, chunk), c.expected)
                    << c.name << ", blocks of " << chunk;
}

// Many lines of every length around the 32 bytes that are copied in one
// move, newline and CR LF lines mixed, the last without an end: each pair
// comes out as if written on its own, wherever the blocks end.
TEST(List, PairsLinesOfEveryLengthAsOneByOne) {
    std::string left, right, expected;
    for (std::size_t i = 0; i < 3000; ++i) {
        std::string a =
            std::string(i * 7 % 71, static_cast<char>('a' + i % 26)) + (i % 3 == 0 ? "\r\n" : "\n");
        std::string b = std::string(i * 11 % 67, static_cast<char>('A' + i % 26)) +
                        (i % 4 == 0 ? "\r\n" : "\n");
        if (i == 2999)
            b.pop_back();
        left += a;
        right += b;
        std::string pair;
        seq::Writer out(&pair);
        twocol::write_pair(a, b, out);
        out.close();
        expected += pair;
    }
    for (std::size_t chunk : {1u, 7u, 100u, 4096u, 65536u})
        ASSERT_EQ(list(left, right, chunk), expected) << "blocks of " << chunk;
    ASSERT_EQ(list(left + "x\n", right, 4096), expected);
    // Line by line, as under -a, the pairs come out the same.
    for (std::size_t chunk : {1u, 7u, 4096u}) {
        auto left_in = seq::LineReader::from_memory(left, chunk);
        auto right_in = seq::LineReader::from_memory(right, chunk);
        std::string sink, messages;
        seq::Writer out(&sink), err_stream(&messages);
        seq::Messages err(err_stream, "twocol");
        EXPECT_EQ(twocol::list(left_in, "l", right_in, "r", out, err, {.to_the_end = true}), 0);
        out.close();
        ASSERT_EQ(sink, expected) << "line by line, blocks of " << chunk;
    }
}

// Runs the program with standard input in memory, handed out `chunk` bytes
// at a time.
seq::MemoryRun twocol_run(std::vector<std::string_view> args, std::string_view input = {},
                          std::size_t chunk = seq::LineReader::default_block) {
    return seq::run_in_memory(twocol::run, "twocol", args, input, {}, chunk);
}

struct WidthCase {
    const char* name;
    std::string width;
    std::string left;     // one line, or none
    std::string expected; // the line listed beside "x\n"
};

// A UTF-8 character is one column, whatever its length; so is each byte of
// a sequence that is not well-formed. A tab moves on to the next multiple of
// 8. The left text is padded to the width before " | "; a wider one is
// written whole.
const WidthCase width_cases[] = {
    {"ascii", "6", "abc\n", "abc    | x\n"},
    {"exactly_the_width", "3", "abc\n", "abc | x\n"},
    {"wider_written_whole", "2", "abcdef\n", "abcdef | x\n"},
    {"empty_line", "4", "\n", "     | x\n"},
    {"width_one", "1", "\n", "  | x\n"},
    {"widest", "1000", "a\n", "a" + std::string(999, ' ') + " | x\n"},
    {"two_three_and_four_bytes", "5", "\u00e9\u20ac\U0001D11E\n", "\u00e9\u20ac\U0001D11E   | x\n"},
    {"first_and_last_of_each_length", "9",
     "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"
     "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\n",
     "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"
     "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF  | x\n"},
    // Each byte of these stands alone: a continuation byte, the leads that
    // begin no character, overlong forms, a surrogate, a code point above
    // U+10FFFF, and a lead whose sequence is cut short by another byte, by
    // the line end and by the end of the input.
    {"lone_continuation_bytes", "4", "\x80\xBF\n", "\x80\xBF   | x\n"},
    {"bytes_that_begin_nothing", "6", "\xC0\xC1\xF5\xFF\n", "\xC0\xC1\xF5\xFF   | x\n"},
    {"overlong_two_bytes", "3", "\xC0\xAF\n", "\xC0\xAF  | x\n"},
    {"overlong_three_bytes", "4", "\xE0\x80\xAF\n", "\xE0\x80\xAF  | x\n"},
    {"overlong_four_bytes", "5", "\xF0\x80\x80\xAF\n", "\xF0\x80\x80\xAF  | x\n"},
    {"surrogate", "4", "\xED\xA0\x80\n", "\xED\xA0\x80  | x\n"},
    {"above_the_last_code_point", "5", "\xF4\x90\x80\x80\n", "\xF4\x90\x80\x80  | x\n"},
    {"cut_short_by_a_letter", "5",
     "\xE2\x82"
     "A\n",
     "\xE2\x82"
     "A   | x\n"},
    {"cut_short_by_a_lead", "4", "\xE2\xC3\xA9\n", "\xE2\xC3\xA9   | x\n"},
    {"cut_short_by_the_line_end", "3", "\xF0\x9D\x84\n", "\xF0\x9D\x84 | x\n"},
    {"cut_short_by_the_input_end", "4", "\xE2\x82", "\xE2\x82   | x\n"},
    {"tab_at_the_start", "10", "\tx\n", "\tx  | x\n"},
    {"tab_after_text", "10", "ab\tc\n", "ab\tc  | x\n"},
    {"tab_on_a_stop", "17", "abcdefgh\tc\n", "abcdefgh\tc | x\n"},
    {"tab_after_a_character", "9", "\u00e9\t\n", "\u00e9\t  | x\n"},
    {"tab_past_the_width", "5", "a\t\n", "a\t | x\n"},
    // The whole line end goes; a CR that ends no line is text.
    {"cr_lf", "4", "ab\r\n", "ab   | x\n"},
    {"cr_inside", "5", "a\rb\n", "a\rb   | x\n"},
    {"cr_at_the_input_end", "4", "ab\r", "ab\r  | x\n"},
    {"nul_and_form_feed", "4", "\f\0\n"s, "\f\0   | x\n"s},
    {"byte_order_mark", "3",
     "\xEF\xBB\xBF"
     "a\n",
     "\xEF\xBB\xBF"
     "a  | x\n"},
};

TEST(Width, PadsTheLeftTextToItsColumns) {
    TempDir dir;
    dir.write("right", "x\n");
    const std::string right = dir.file("right");
    for (const WidthCase& c : width_cases) {
        for (std::size_t chunk : {1u, 4096u}) {
            auto r = twocol_run({"-w", c.width, "-", right}, c.left, chunk);
            EXPECT_EQ(r.out, c.expected) << c.name << ", blocks of " << chunk;
            EXPECT_EQ(r.err, "") << c.name;
            EXPECT_EQ(r.status, 0) << c.name;
        }
        auto joined = twocol_run({"-w" + c.width, "-", right}, c.left);
        EXPECT_EQ(joined.out, c.expected) << c.name << ", -wN";
    }
}

TEST(Width, CountsNoFurtherThanTheWidth) {
    const std::string wide = std::string(5000, 'a') + "\t\u00e9";
    EXPECT_EQ(twocol::columns(wide, 1000), 1000u);
    EXPECT_EQ(twocol::columns(wide, 6000), 5009u);
    EXPECT_EQ(twocol::columns("", 5), 0u);
}

struct ToTheEndCase {
    const char* name;
    std::vector<std::string> options;
    std::string left;
    std::string right;
    std::string expected;
};

// Under -a an ended side is an empty text. A line whose right side has
// ended ends as its left line does, a newline when that has none; a last
// right line without an end is ended by its left line's end when more lines
// follow, so that no two lines run together.
const ToTheEndCase to_the_end_cases[] = {
    {"same_length", {"-a"}, "a\nb\n", "x\ny\n", "a | x\nb | y\n"},
    {"left_ends_first", {"-a"}, "a\n", "x\ny\nz\n", "a | x\n | y\n | z\n"},
    {"right_ends_first", {"-a"}, "a\nb\nc\n", "x\n", "a | x\nb | \nc | \n"},
    {"left_empty", {"-a"}, "", "x\ny", " | x\n | y"},
    {"right_empty", {"-a"}, "a\nb", "", "a | \nb | \n"},
    {"both_empty", {"-a"}, "", "", ""},
    {"right_ends_without_newline", {"-a"}, "a\nb\nc\n", "x\ny", "a | x\nb | y\nc | \n"},
    {"both_end_without_newline", {"-a"}, "a\nb", "x\ny", "a | x\nb | y"},
    {"left_ends_without_newline_first", {"-a"}, "a", "x\ny\n", "a | x\n | y\n"},
    {"left_ends_without_newline_last", {"-a"}, "a\nb", "x\n", "a | x\nb | \n"},
    {"crlf_left_ends_first", {"-a"}, "a\r\n", "x\r\ny\r\n", "a | x\r\n | y\r\n"},
    {"crlf_right_ends_first", {"-a"}, "a\r\nb\r\nc", "x\r\n", "a | x\r\nb | \r\nc | \n"},
    {"crlf_right_ends_without_end",
     {"-a"},
     "a\r\nb\r\nc\r\n",
     "x\r\ny",
     "a | x\r\nb | y\r\nc | \r\n"},
    {"with_width_left_ends_first", {"-a", "-w", "3"}, "a\n", "x\ny\n", "a   | x\n    | y\n"},
    {"with_width_right_ends_first", {"-w3", "-a"}, "a\nb\n", "x\n", "a   | x\nb   | \n"},
    {"without_it_the_shorter_ends_the_listing", {"-w", "3"}, "a\nb\n", "x\n", "a   | x\n"},
};

TEST(ToTheEnd, ListsTheLongerFileToItsEnd) {
    TempDir dir;
    for (const ToTheEndCase& c : to_the_end_cases) {
        dir.write("left", c.left);
        dir.write("right", c.right);
        // Standard input for either side, the other a file.
        for (bool left_from_input : {true, false}) {
            std::vector<std::string_view> args(c.options.begin(), c.options.end());
            std::string left = dir.file("left"), right = dir.file("right");
            args.push_back(left_from_input ? "-" : std::string_view(left));
            args.push_back(left_from_input ? std::string_view(right) : "-");
            for (std::size_t chunk : {1u, 4096u}) {
                auto r = twocol_run(args, left_from_input ? c.left : c.right, chunk);
                EXPECT_EQ(r.out, c.expected) << c.name << (left_from_input ? ", left" : ", right")
                                             << " from standard input, blocks of " << chunk;
                EXPECT_EQ(r.err, "") << c.name;
                EXPECT_EQ(r.status, 0) << c.name;
            }
        }
    }
}

// A read error ends the listing under -a too, with the lines before it
// written.
TEST(ToTheEnd, ReadErrorEndsTheListing) {
    TempDir dir;
    dir.write("left", "a\nb\n");
    std::filesystem::create_directory(dir.file("dir"));
    auto r = twocol_run({"-a", dir.file("left"), dir.file("dir")});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "twocol: read error: " + dir.file("dir") + ": Is a directory\n");
    EXPECT_EQ(r.status, 1);
}

struct CommandCase {
    const char* name;
    std::vector<std::string> args; // "L" and "R" stand for the two files
    std::string input;
    std::string out;
    std::string err;
    int status;
};

TEST(CommandLine, OptionsNamesAndStandardInput) {
    TempDir dir;
    dir.write("L", "a\nb\n");
    dir.write("R", "x\n");
    const std::string usage = "usage: twocol file1 file2\n";
    const CommandCase cases[] = {
        {"options_in_either_order", {"-a", "-w", "2", "L", "R"}, "", "a  | x\nb  | \n", "", 0},
        {"options_in_the_other_order", {"-w2", "-a", "L", "R"}, "", "a  | x\nb  | \n", "", 0},
        {"last_width_stands", {"-w", "5", "-w", "2", "L", "R"}, "", "a  | x\n", "", 0},
        {"options_after_the_names_are_ignored", {"L", "R", "-a"}, "", "a | x\n", "", 0},
        {"left_from_standard_input", {"-", "R"}, "s\nt\n", "s | x\n", "", 0},
        {"right_from_standard_input", {"L", "-"}, "s\nt\n", "a | s\nb | t\n", "", 0},
        {"standard_input_for_both",
         {"-", "-"},
         "s\n",
         "",
         "twocol: standard input can be only one of the two files\n",
         1},
        {"width_missing_before_an_option",
         {"-w", "-a", "L", "R"},
         "",
         "",
         "twocol: bad width: -a\n",
         1},
        {"width_as_the_last_argument", {"-w"}, "", "", "twocol: bad width: \n", 1},
        {"width_zero", {"-w", "0", "L", "R"}, "", "", "twocol: bad width: 0\n", 1},
        {"width_too_wide", {"-w1001", "L", "R"}, "", "", "twocol: bad width: 1001\n", 1},
        {"width_huge",
         {"-w", "99999999999999999999", "L", "R"},
         "",
         "",
         "twocol: bad width: 99999999999999999999\n",
         1},
        {"width_text", {"-w", "wide", "L", "R"}, "", "", "twocol: bad width: wide\n", 1},
        {"width_negative", {"-w", "-5", "L", "R"}, "", "", "twocol: bad width: -5\n", 1},
        {"width_negative_joined", {"-w-5", "L", "R"}, "", "", "twocol: bad width: -5\n", 1},
        {"width_with_a_sign", {"-w", "+5", "L", "R"}, "", "", "twocol: bad width: +5\n", 1},
        {"width_with_a_unit", {"-w", "5x", "L", "R"}, "", "", "twocol: bad width: 5x\n", 1},
        {"width_empty", {"-w", "", "L", "R"}, "", "", "twocol: bad width: \n", 1},
        {"options_without_names", {"-a", "-w", "3"}, "", "", usage, 1},
        {"options_and_one_name", {"-a", "L"}, "", "", usage, 1},
        {"standard_input_alone", {"-"}, "s\n", "", usage, 1},
    };
    for (const CommandCase& c : cases) {
        std::vector<std::string> paths;
        for (const std::string& arg : c.args)
            paths.push_back(arg == "L" || arg == "R" ? dir.file(arg) : arg);
        std::vector<std::string_view> args(paths.begin(), paths.end());
        auto r = twocol_run(args, c.input);
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
    }
}

} // namespace
