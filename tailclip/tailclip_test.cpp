#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

#include "tailclip.hpp"
#include "writer.hpp"

using namespace std::string_literals;

namespace {

// Feeds `input` to a clipper in blocks of `chunk` bytes.
std::string clip(const std::string& input, std::size_t chunk) {
    std::string sink;
    seq::Writer out(&sink);
    tailclip::Clipper clipper(out);
    for (std::size_t at = 0; at < input.size(); at += chunk)
        clipper.feed(std::string_view(input).substr(at, chunk));
    clipper.finish();
    out.close();
    return sink;
}

struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

const std::string digits = "0123456789";

std::string run_of(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

std::string tail(const std::string& s, std::size_t n) {
    return s.substr(s.size() - n);
}

const std::string l75 = run_of(75), l76 = run_of(76), l80 = run_of(80), l100 = run_of(100),
                  l1100 = run_of(1100);

const Case cases[] = {
    {"empty", "", ""},
    {"short_lines_unchanged", "Mon x\n\nab\n", "Mon x\n\nab\n"},
    {"75_characters_and_newline_unchanged", l75 + "\n", l75 + "\n"},
    {"76_characters_lose_the_first", l76 + "\n", tail(l76, 75) + "\n"},
    {"100_characters_keep_26_to_100", l100 + "\n", l100.substr(25) + "\n"},
    {"last_line_without_newline_keeps_76", l80, tail(l80, 76)},
    {"76_bytes_without_newline_unchanged", l76, l76},
    {"long_line_clipped_whole", l1100 + "\n", tail(l1100, 75) + "\n"},
    {"separator_and_empty_lines", "\f\n\n\f\n", "\f\n\n\f\n"},
    {"nul_bytes_count", "\0"s + l80 + "\n" + "a\0b\n"s, tail(l80, 75) + "\n" + "a\0b\n"s},
    {"mixed", "x\n" + l100 + "\n\n" + l1100, "x\n" + l100.substr(25) + "\n\n" + tail(l1100, 76)},
};

// A CR LF counts as one byte: a CR LF line keeps its last 75 characters and
// its CR LF. A CR anywhere else is an ordinary byte and counts as one.
const std::string mark = "\xEF\xBB\xBF";
const Case crlf_cases[] = {
    {"short_lines_unchanged", "Mon x\r\n\r\nab\r\n", "Mon x\r\n\r\nab\r\n"},
    {"100_characters_keep_26_to_100", l100 + "\r\n", l100.substr(25) + "\r\n"},
    {"75_characters_unchanged", l75 + "\r\n", l75 + "\r\n"},
    {"76_characters_lose_the_first", l76 + "\r\n", tail(l76, 75) + "\r\n"},
    {"long_line_clipped_whole", l1100 + "\r\n", tail(l1100, 75) + "\r\n"},
    {"last_line_without_end_keeps_76", "x\r\n" + l80, "x\r\n" + tail(l80, 76)},
    {"final_cr_is_a_byte_of_the_last_line", l80 + "\r", tail(l80, 75) + "\r"},
    {"lone_cr_inside_a_line_counts", l80 + "\rxy\n", tail(l80 + "\rxy", 75) + "\n"},
    {"cr_before_cr_lf_counts", l80 + "\r\r\n", tail(l80 + "\r", 75) + "\r\n"},
    {"separator_and_empty_lines", "\f\r\n\r\n\f\r\n", "\f\r\n\r\n\f\r\n"},
    {"mixed_with_newlines", l100 + "\r\n" + l100 + "\n\r\n\n" + l76 + "\r\n",
     l100.substr(25) + "\r\n" + l100.substr(25) + "\n\r\n\n" + tail(l76, 75) + "\r\n"},
    {"byte_order_mark_is_clipped_like_text", mark + l75 + "\r\n", l75 + "\r\n"},
};

TEST(Clipper, ClipsEveryCaseWhateverTheBlockSize) {
    for (const auto& table : {std::span<const Case>(cases), std::span<const Case>(crlf_cases)})
        for (const Case& c : table)
            for (std::size_t chunk : {1u, 2u, 3u, 4u, 7u, 75u, 76u, 77u, 78u, 1000u, 4096u, 65536u})
                EXPECT_EQ(clip(c.input, chunk), c.expected) << c.name << ", blocks of " << chunk;
}

// Lines of every length around the kept length, newline and CR LF lines
// mixed, cut into blocks of many sizes, must come out as if each line had
// been clipped on its own.
TEST(Clipper, BlockBoundariesNeverChangeTheResult) {
    std::string input, expected;
    for (std::size_t n = 0; n < 240; n += 1) {
        std::string line = run_of(n) + digits.substr(n % 10, 1) + (n % 3 == 0 ? "\n" : "\r\n");
        input += line;
        expected += tailclip::clip_line(line);
    }
    for (std::size_t chunk = 1; chunk < 200; chunk += 3)
        ASSERT_EQ(clip(input, chunk), expected) << "blocks of " << chunk;
    // In one block, the short lines between the long ones go out in runs.
    ASSERT_EQ(clip(input, input.size()), expected);
}

} // namespace
