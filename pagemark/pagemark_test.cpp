#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "line_reader.hpp"
#include "pagemark.hpp"
#include "program.hpp"
#include "sequence.hpp"
#include "text.hpp"

using namespace std::string_literals;
using testing_support::crlf;

namespace {

std::string filter(const std::string& input, std::size_t chunk = seq::LineReader::default_block) {
    seq::MemoryRun run = seq::run_in_memory(pagemark::run, "pagemark", {}, input, {}, chunk);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    return run.out;
}

const std::string long_x(300, 'x');
const std::string mark = "\xEF\xBB\xBF"; // a UTF-8 byte-order mark

struct Case {
    const char* name;
    std::string input;
    std::string output;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class PagemarkCases : public ::testing::TestWithParam<Case> {};

// Each case is read with small and large refills so that line ends fall on
// both sides of a block boundary, and a CR and its newline in two blocks.
void expect_output(const Case& c) {
    for (std::size_t chunk : {1u, 2u, 3u, 4096u})
        EXPECT_EQ(filter(c.input, chunk), c.output) << "chunk " << chunk;
}

TEST_P(PagemarkCases, WritesExpectedLines) {
    expect_output(GetParam());
}

// The same file with CR LF line ends comes out with CR LF line ends: the
// lines keep theirs, and separator lines and added ends take them too. An
// input without any line end has none to follow.
TEST_P(PagemarkCases, KeepsCrLfLineEnds) {
    const Case& c = GetParam();
    if (c.input.find('\n') != std::string::npos)
        expect_output(Case{c.name, crlf(c.input), crlf(c.output)});
}

INSTANTIATE_TEST_SUITE_P(
    Pagemark, PagemarkCases,
    ::testing::Values(
        Case{"empty_input", "", ""}, Case{"single_line_gets_its_newline", "abc", "abc\n"},
        Case{"first_line_date_gets_no_separator", "Mon A\nt 1\n", "Mon A\nt 1\n"},
        Case{"leading_blank_becomes_separator", "\nMon A\nt 1\n", "\f\nMon A\nt 1\n"},
        Case{"one_space_is_blank", "x\n \nTue B\n", "x\n\f\nTue B\n"},
        Case{"two_spaces_are_not_blank", "x\n  \nTue B\n", "x\n  \nTue B\n"},
        Case{"tab_is_not_blank", "x\n\t\nTue B\n", "x\n\t\nTue B\n"},
        Case{"two_blanks_give_one_separator", "x\n\n \nWed C\n", "x\n\f\nWed C\n"},
        Case{"older_blanks_of_a_run_are_written", "x\n \n\n\n\nWed C\n", "x\n \n\n\f\nWed C\n"},
        Case{"blank_without_date_is_written", "a\n\nb\n \n", "a\n\nb\n \n"},
        Case{"held_lines_written_in_order_at_end", "a\n \n\n", "a\n \n\n"},
        Case{"blank_last_line_without_newline", "a\n ", "a\n \n"},
        Case{"date_last_line_without_newline", "a\n\nSun ", "a\n\f\nSun \n"},
        Case{"short_weekday_is_no_date", "a\n\nMon\n", "a\n\nMon\n"},
        Case{"weekday_case_matters", "a\n\nmon A\n\nMON A\n", "a\n\nmon A\n\nMON A\n"},
        Case{"separator_in_input_passes", "a\n\fold\nMon A\n", "a\n\fold\nMon A\n"},
        Case{"blank_after_separator_gives_second", "a\n\f\n\nMon A\n", "a\n\f\n\f\nMon A\n"},
        Case{"each_date_after_blank_gets_one", "\nMon A\n\nTue B\n", "\f\nMon A\n\f\nTue B\n"},
        Case{"date_after_marked_date_gets_none", "\nMon A\nTue B\n", "\f\nMon A\nTue B\n"},
        Case{"blank_after_marked_date", "\nMon A\n\nx\n", "\f\nMon A\n\nx\n"},
        // Lines are whole, whatever their length: nothing is split, and a
        // weekday inside a long line does not make it a date line.
        Case{"long_line_written_whole", "\n"s + long_x + "\n", "\n"s + long_x + "\n"},
        Case{"weekday_inside_long_line", "\n"s + std::string(255, 'x') + "Mon A\n",
             "\n"s + std::string(255, 'x') + "Mon A\n"},
        Case{"long_date_line", "\nMon "s + long_x + "\n", "\f\nMon "s + long_x + "\n"},
        // A NUL is an ordinary byte: such a line is not blank, and is whole.
        Case{"nul_line_is_not_blank", "x\n\0\nMon A\n"s, "x\n\0\nMon A\n"s},
        Case{"nul_inside_line_kept", "a\0b\nc\0"s, "a\0b\nc\0\n"s}),
    [](const auto& info) { return std::string(info.param.name); });

// Files whose lines end in CR LF, or in either; a CR anywhere else is an
// ordinary byte; a byte-order mark before a blank first line.
class PagemarkLineEndCases : public ::testing::TestWithParam<Case> {};

TEST_P(PagemarkLineEndCases, WritesExpectedLines) {
    expect_output(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Pagemark, PagemarkLineEndCases,
    ::testing::Values(
        // The separator takes the end of the blank line right before the
        // date line; every other line keeps its own.
        Case{"mixed_separator_takes_last_blank_end", "x\n\r\n\nMon A\r\n", "x\n\f\nMon A\r\n"},
        Case{"mixed_separator_takes_crlf", "x\r\n\n\r\nMon A\n", "x\r\n\f\r\nMon A\n"},
        Case{"mixed_older_blanks_keep_their_ends", "x\r\n\n \r\n\r\n\nTue B\n",
             "x\r\n\n \r\n\f\nTue B\n"},
        Case{"mixed_unreplaced_blanks_keep_their_ends", "a\r\n\nb\n \r\n\r\n",
             "a\r\n\nb\n \r\n\r\n"},
        // A last line without an end gets the end of the line before it.
        Case{"last_line_gets_crlf", "a\r\nb", "a\r\nb\r\n"},
        Case{"last_line_gets_end_of_line_before", "a\r\nb\nc", "a\r\nb\nc\n"},
        Case{"last_line_gets_newline_after_newline", "a\nb\r\nc\nd", "a\nb\r\nc\nd\n"},
        // A CR that is not right before a newline is part of the text: the
        // line is not blank, and the end added to a last line follows it.
        Case{"lone_cr_is_text", "x\r\n\r \r\nMon A\r\n", "x\r\n\r \r\nMon A\r\n"},
        Case{"cr_cr_newline_is_not_blank", "x\r\n\r\r\nMon A\r\n", "x\r\n\r\r\nMon A\r\n"},
        Case{"lone_cr_at_the_end", "x\r\n\r", "x\r\n\r\r\n"}, Case{"lone_cr_only", "\r", "\r\n"},
        Case{"space_before_crlf_is_blank", "x\n \r\nMon A\n", "x\n\f\r\nMon A\n"},
        Case{"ctrl_z_is_text", "x\r\n\x1a\r\nMon A\r\n", "x\r\n\x1a\r\nMon A\r\n"},
        // A byte-order mark before the first line is looked past by the
        // blank line test, and goes with the line it belongs to.
        Case{"mark_blank_first_line_replaced", mark + "\r\nMon A\r\n", "\f\r\nMon A\r\n"},
        Case{"mark_space_first_line_replaced", mark + " \nMon A\n", "\f\nMon A\n"},
        Case{"mark_blank_pair_replaced", mark + "\r\n\r\nMon A\r\n", "\f\r\nMon A\r\n"},
        Case{"mark_blank_first_line_written", mark + "\r\nx\r\n", mark + "\r\nx\r\n"},
        Case{"mark_older_blank_written", mark + "\n\r\n\r\nMon A\r\n", mark + "\n\f\r\nMon A\r\n"},
        Case{"mark_alone", mark, mark + "\n"},
        Case{"mark_before_date_line", mark + "Mon A\r\n\r\nTue B\r\n",
             mark + "Mon A\r\n\f\r\nTue B\r\n"},
        Case{"mark_on_a_later_line_is_text", "x\r\n" + mark + "\r\nMon A\r\n",
             "x\r\n" + mark + "\r\nMon A\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pagemark, WorkedExampleOfFourteenLines) {
    std::string input = "\nMon A\ntitle 1\ncall one\n\nTue B\ntitle 2\ncall two\n\n\nWed C\n"
                        "title 3\n \ncall three\n";
    std::string output = "\f\nMon A\ntitle 1\ncall one\n\f\nTue B\ntitle 2\ncall two\n"
                         "\f\nWed C\ntitle 3\n \ncall three\n";
    EXPECT_EQ(filter(input), output);
    for (std::size_t chunk : {1u, 2u, 3u, 4096u})
        EXPECT_EQ(filter(crlf(input), chunk), crlf(output)) << "chunk " << chunk;
}

// Date lines and the blank lines before them are found wherever they stand
// relative to the blocks the search goes by, and lines that merely end in a
// space or hold two are not blank.
TEST(Pagemark, FindsBlankLinesBeforeDateLinesAtEveryOffset) {
    for (std::size_t width = 1; width < 140; ++width) {
        std::string content(width, 'x');
        std::string input = content + "\n \nMon A\n" + content + "\n  \nTue B\n" + content +
                            " \nWed C\n\n\n\nThu D\n" + content + "\n";
        std::string output = content + "\n\f\nMon A\n" + content + "\n  \nTue B\n" + content +
                             " \nWed C\n\n\f\nThu D\n" + content + "\n";
        EXPECT_EQ(filter(input), output) << width;
        EXPECT_EQ(filter(crlf(input)), crlf(output)) << width;
    }
}

// The filter as a machine with two held lines, transcribed state by state,
// over lines taken apart into what is tested and what is written. The
// program settles lines earlier than this machine does, so random inputs
// check that both always write the same bytes.
struct MachineLine {
    std::string tested;  // the text the tests look at
    std::string written; // the line as it is written, with its end
};

std::string held_line_machine(const std::vector<MachineLine>& lines) {
    std::string result;
    std::vector<MachineLine> held; // older first, at most two
    for (const MachineLine& line : lines) {
        if (!held.empty() && seq::is_date_line(line.tested) &&
            pagemark::is_blank_line(held.back().tested)) {
            if (held.size() == 2 && !pagemark::is_blank_line(held.front().tested))
                result += held.front().written;
            result += '\f';
            result += seq::end_of(held.back().written);
            result += line.written;
            held.clear();
            continue;
        }
        if (held.size() == 2) {
            result += held.front().written;
            held.erase(held.begin());
        }
        held.push_back(line);
    }
    for (const MachineLine& line : held)
        result += line.written;
    return result;
}

// Random files of newlines, of CR LF, and of both mixed, some with a
// byte-order mark, of lines of every kind.
TEST(Pagemark, AgreesWithTheHeldLineMachine) {
    const std::vector<std::string> kinds = {"",
                                            " ",
                                            "  ",
                                            "Mon A",
                                            "Sun ",
                                            "text",
                                            "\f",
                                            "\0"s,
                                            "\r",
                                            " \r",
                                            "a\rb",
                                            mark,
                                            "a line of some length",
                                            "ALL 8 SWING THRU",
                                            std::string(70, 'x')};
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        const int ends = round % 3; // newlines, CR LF, or either
        std::vector<MachineLine> lines(random() % 80);
        std::string input;
        std::string_view last_end = "\n";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string text = kinds[random() % kinds.size()];
            if (i == 0 && random() % 4 == 0)
                text = mark + text;
            std::string_view end = ends == 0 || (ends == 2 && random() % 2 == 0) ? "\n" : "\r\n";
            // The last line may lack its end, unless it would then be no
            // line at all; it is written with the end of the line before.
            if (i + 1 == lines.size() && !text.empty() && random() % 2 == 0)
                end = "";
            std::string line = text + std::string(end);
            input += line;
            std::string_view tested = i == 0 ? seq::past_byte_order_mark(line) : line;
            lines[i].tested = std::string(seq::text_of(tested));
            lines[i].written = line + std::string(seq::end_of(line).empty() ? last_end : "");
            if (!seq::end_of(line).empty())
                last_end = seq::end_of(line);
        }
        std::string expected = held_line_machine(lines);
        for (std::size_t chunk : {1u, 2u, 7u, 4096u})
            ASSERT_EQ(filter(input, chunk), expected) << "round " << round << ", chunk " << chunk;
    }
}

} // namespace
