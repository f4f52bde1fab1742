// The scans of the shared layer: every case runs against every
// implementation, the plain reference loops and the vector code in use on
// this processor.

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "scan.hpp"
#include "sequence.hpp"

using namespace std::string_literals;

namespace {

// Puts an implementation in use for one test, and the fastest back after it.
class Use {
  public:
    explicit Use(const seq::scan::Scans* scans) { seq::scan::choose(*scans); }
    ~Use() { seq::scan::choose(seq::scan::fastest()); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
};

class Scan : public ::testing::TestWithParam<const seq::scan::Scans*> {};

// Newlines are found at any distance, on both sides of every 16-byte step.
TEST_P(Scan, FindsTheNextNewline) {
    Use use(GetParam());
    for (std::size_t gap : {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u, 200u}) {
        std::string text = std::string(gap, 'x') + "\n" + std::string(40, 'y') + "\n";
        for (std::size_t from = 0; from <= gap; from += 1 + gap / 5)
            EXPECT_EQ(seq::scan::next_newline(text, from), gap) << gap << " " << from;
        EXPECT_EQ(seq::scan::next_newline(text, gap + 1), gap + 41);
        EXPECT_EQ(seq::scan::next_newline(text, text.size()), seq::scan::none);
        EXPECT_EQ(seq::scan::next_newline(std::string(gap, 'x'), 0), seq::scan::none);
    }
}

TEST_P(Scan, FindsSeparatorLinesInARunOfLines) {
    Use use(GetParam());
    const std::string lines = "\fa\nb\fc\n\f\nx\n\f";
    std::vector<std::size_t> found;
    for (std::size_t at = 0; (at = seq::find_separator_line(lines, at)) != std::string::npos; ++at)
        found.push_back(at);
    EXPECT_EQ(found, (std::vector<std::size_t>{0, 7, 11}));
    EXPECT_EQ(seq::find_separator_line("abc\n"), std::string::npos);
    EXPECT_EQ(seq::find_separator_line(""), std::string::npos);
}

// Skipping separator lines in bulk finds the same lines as going one by one,
// wherever they stand relative to the 64-byte steps, from any offset.
TEST_P(Scan, SkipsSeparatorLinesInBulk) {
    Use use(GetParam());
    const std::string pieces[] = {
        "\f\n", "text\n", "a\fb\n", "\f", "\n", "\fx\n", std::string(70, 'y') + "\n"};
    std::string lines;
    for (int i = 0; i < 400; ++i)
        lines += pieces[(i * 5 + i / 7) % std::size(pieces)];
    std::vector<std::size_t> all;
    for (std::size_t at = 0; (at = seq::find_separator_line(lines, at)) != std::string::npos; ++at)
        all.push_back(at);
    ASSERT_GT(all.size(), 100u);
    EXPECT_EQ(seq::count_separator_lines(lines), static_cast<std::int64_t>(all.size()));
    for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{63},
                             std::size_t{64}, std::size_t{65}, lines.size() / 2}) {
        std::size_t first = 0;
        while (first < all.size() && all[first] < from)
            ++first;
        for (std::size_t skip = 0; skip <= all.size() - first + 1; skip += 1 + skip / 8) {
            auto left = static_cast<std::int64_t>(skip);
            std::size_t found = seq::find_separator_line(lines, from, left);
            if (first + skip < all.size()) {
                EXPECT_EQ(found, all[first + skip]) << from << " " << skip;
                EXPECT_EQ(left, 0);
            } else {
                EXPECT_EQ(found, std::string::npos) << from << " " << skip;
                EXPECT_EQ(left, static_cast<std::int64_t>(first + skip - all.size()));
            }
        }
    }
    // A skip below zero asks for the next one; an offset past the end finds
    // none.
    std::size_t gap = 1;
    while (gap + 1 < all.size() && all[gap + 1] - all[gap] < 130)
        ++gap;
    ASSERT_LT(gap + 1, all.size());
    std::int64_t below_zero = -3;
    EXPECT_EQ(seq::find_separator_line(lines, all[gap] + 1, below_zero), all[gap + 1]);
    std::int64_t none = 0;
    EXPECT_EQ(seq::find_separator_line(lines, lines.size() + 5, none), std::string::npos);
}

// A plain line-by-line reference for the block scan: every line start, the
// newlines before each date line, and all of them when none is left.
TEST_P(Scan, FindsDateLinesAsALineByLineScanDoes) {
    Use use(GetParam());
    const std::string pieces[] = {"Mon a\n", "x\n",        "\n",          "ab c\n",  "Sun \n",
                                  "Mo\n",    "Tue\n",      "  1B^ 2G\n",  "Fri",     "mon x\n",
                                  "Sat 1\n", "xxx Sun \n", "\0\n"s,       "ALL 8\n", "MONS x\n",
                                  "Tue\t\n", "\xc4on x\n", "SWING THRU\n"};
    std::string lines;
    for (int i = 0; i < 300; ++i)
        lines += pieces[(i * 7 + i / 13) % std::size(pieces)];
    lines += "Wed";
    for (std::size_t from = 0; from < lines.size(); from = lines.find('\n', from) + 1) {
        std::int64_t expected_newlines = 0;
        std::size_t expected = std::string::npos;
        for (std::size_t at = from; at < lines.size(); at = lines.find('\n', at) + 1) {
            if (seq::is_date_line(std::string_view(lines).substr(at))) {
                expected = at;
                break;
            }
            if (lines.find('\n', at) == std::string::npos)
                break;
            ++expected_newlines;
        }
        std::int64_t newlines = 0;
        ASSERT_EQ(seq::find_date_line(lines, from, newlines), expected) << "from " << from;
        ASSERT_EQ(newlines, expected_newlines) << "from " << from;
        if (lines.find('\n', from) == std::string::npos)
            break;
    }
    // Long stretches without a date line are counted whole.
    std::string empty_lines(100000, '\n');
    std::int64_t newlines = 0;
    EXPECT_EQ(seq::find_date_line(empty_lines + "Fri x\n", 0, newlines), empty_lines.size());
    EXPECT_EQ(newlines, 100000);
    newlines = 0;
    EXPECT_EQ(seq::find_date_line(empty_lines + "Fri", 0, newlines), std::string::npos);
    EXPECT_EQ(newlines, 100000);
}

// Line ends and line lengths.

// Lines of every length from 0 to 150 bytes, in an order that puts line
// ends at every offset of a 64-byte step, some ending in CR LF.
std::string lines_of_every_length() {
    std::string lines;
    for (int i = 0; i < 600; ++i) {
        std::size_t length = static_cast<std::size_t>(i * 37 % 151);
        lines += std::string(length, static_cast<char>('a' + i % 26));
        lines += i % 5 == 0 ? "\r\n" : "\n";
    }
    return lines;
}

// Newlines are handed out in order, from any offset, however few fit at a
// time, up to the last one.
TEST_P(Scan, FindsNewlinesInBulk) {
    Use use(GetParam());
    for (const std::string& text : {lines_of_every_length(), lines_of_every_length() + "tail",
                                    std::string(200, '\n'), std::string(300, 'x'), std::string()}) {
        std::vector<std::size_t> expected;
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at)
            expected.push_back(at);
        for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64},
                                 std::size_t{65}, text.size() / 3, text.size()}) {
            for (std::size_t room : {1u, 3u, 64u, 1000u}) {
                std::vector<std::size_t> found, batch(room);
                std::size_t at = from;
                while (std::size_t count = seq::scan::next_newlines(text, at, batch)) {
                    ASSERT_LE(count, room);
                    found.insert(found.end(), batch.begin(), batch.begin() + count);
                    at = found.back() + 1;
                }
                auto first = std::lower_bound(expected.begin(), expected.end(), from);
                ASSERT_EQ(found, std::vector<std::size_t>(first, expected.end()))
                    << "from " << from << ", room for " << room;
            }
        }
    }
}

// The first line longer than `longest` at or after `from`, line by line.
std::size_t first_long_line(std::string_view lines, std::size_t from, std::size_t longest) {
    for (std::size_t at = from; at < lines.size();) {
        std::size_t end = lines.find('\n', at);
        std::size_t next = end == std::string_view::npos ? lines.size() : end + 1;
        if (next - at > longest)
            return at;
        at = next;
    }
    return std::string_view::npos;
}

// The first line longer than a length is the one a line-by-line search
// finds, for lengths below, at and above the 64 bytes of a vector step.
TEST_P(Scan, FindsTheFirstLongLine) {
    Use use(GetParam());
    const std::string lines = lines_of_every_length();
    for (std::size_t longest :
         {0u, 1u, 5u, 63u, 64u, 65u, 76u, 77u, 127u, 128u, 149u, 150u, 151u, 152u, 1000u}) {
        for (std::size_t from = 0; from < lines.size(); from = lines.find('\n', from) + 1) {
            ASSERT_EQ(seq::scan::next_long_line(lines, from, longest),
                      first_long_line(lines, from, longest))
                << "longest " << longest << ", from " << from;
            // Cut short anywhere, a run counts its last line with the bytes
            // it has.
            std::size_t cut = std::min(lines.size(), from + (longest * 7 + from) % 300);
            std::string_view run = std::string_view(lines).substr(0, cut);
            ASSERT_EQ(seq::scan::next_long_line(run, from, longest),
                      first_long_line(run, from, longest))
                << "longest " << longest << ", from " << from << ", cut at " << cut;
        }
    }
    // A line of any length, with or without its newline, and none at all.
    const std::string huge(100000, 'h');
    EXPECT_EQ(seq::scan::next_long_line("ab\n" + huge + "\nc\n", 0, 76), 3u);
    EXPECT_EQ(seq::scan::next_long_line("ab\n" + huge, 0, 76), 3u);
    EXPECT_EQ(seq::scan::next_long_line(huge, 0, huge.size()), std::string::npos);
    EXPECT_EQ(seq::scan::next_long_line(huge + "\n", 0, huge.size()), 0u);
    EXPECT_EQ(seq::scan::next_long_line("", 0, 76), std::string::npos);
    EXPECT_EQ(seq::scan::next_long_line("abc\n", 4, 0), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Common, Scan, ::testing::ValuesIn(seq::scan::all()),
                         [](const auto& info) { return std::string(info.param->name); });

} // namespace
