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
}

} // namespace
