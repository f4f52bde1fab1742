#include <gtest/gtest.h>
#include <span>
#include <string>

#include "line_reader.hpp"
#include "program.hpp"
#include "twocol.hpp"
#include "writer.hpp"

using namespace std::string_literals;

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

TEST(List, PairsWholeLinesWhateverTheBlockSize) {
    for (const auto& table : {std::span<const Case>(cases), std::span<const Case>(crlf_cases)}) {
        for (const Case& c : table) {
            for (std::size_t chunk : {1u, 2u, 3u, 4u, 64u, 4096u, 65536u}) {
                auto left = seq::LineReader::from_memory(c.left, chunk);
                auto right = seq::LineReader::from_memory(c.right, chunk);
                std::string sink, messages;
                seq::Writer out(&sink), err_stream(&messages);
                seq::Messages err(err_stream, "twocol");
                EXPECT_EQ(twocol::list(left, "l", right, "r", out, err), 0) << c.name;
                out.close();
                err_stream.close();
                EXPECT_EQ(messages, "") << c.name;
                EXPECT_EQ(sink, c.expected) << c.name << ", blocks of " << chunk;
            }
        }
    }
}

} // namespace
