// The scans of the shared layer: every case runs against every
// implementation, the plain reference loops and the vector code in use on
// this processor.

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <string_view>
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

// The call-text scans. Texts of every length up to a few blocks put what
// they find on both sides of every block boundary and in the last bytes,
// which the vector code covers with a block of its own.

std::size_t position(std::size_t place) {
    return place;
}
std::size_t position(seq::scan::WordPlace place) {
    return place.at;
}

// Every place a batch scan finds from `from` on, in batches of `batch`,
// each next batch from one past the last place found.
template <class Place = std::size_t, class Batch>
std::vector<Place> all_places(Batch scan, std::size_t from, std::size_t batch) {
    std::vector<Place> places;
    std::vector<Place> found(batch);
    for (;;) {
        std::size_t count = scan(from, std::span<Place>(found));
        places.insert(places.end(), found.begin(), found.begin() + static_cast<long>(count));
        if (count < batch)
            return places;
        from = position(found.back()) + 1;
    }
}

// What each scan finds, place by place, as the definitions say.
bool designator_mark_at(std::string_view text, std::size_t at) {
    return at >= 2 && std::string_view("^V<>").find(text[at]) != std::string_view::npos &&
           (text[at - 1] == 'B' || text[at - 1] == 'G') && text[at - 2] >= '1' &&
           text[at - 2] <= '4';
}

bool word_at(std::string_view text, std::size_t at, std::string_view word) {
    std::string capitals(word);
    for (char& c : capitals)
        c = static_cast<char>(c - 32);
    return text.substr(at, 4) == word || text.substr(at, 4) == capitals;
}

// A text of `size` bytes of call text and pictures, different for each seed.
std::string call_text(std::size_t size, unsigned seed) {
    const std::string_view pieces[] = {"1B^",  "2GV",  " ",    "\n",    "\r\n", "4G>3B<", "HEAD",
                                       "side", "Tmps", "TMPS", "x",     "1b^",  "5G>",    "\n ",
                                       "\n\n", ".",    "hEAD", "SIDES", "1B",   "V"};
    std::string text;
    for (unsigned k = seed; text.size() < size; k = k * 7 + 3)
        text += pieces[k % std::size(pieces)];
    text.resize(size);
    return text;
}

TEST_P(Scan, FindsDesignatorMarks) {
    Use use(GetParam());
    auto marks = [](std::string_view text, std::size_t from, std::size_t batch) {
        return all_places(
            [&](std::size_t at, std::span<std::size_t> found) {
                return seq::scan::designator_marks(text, at, found);
            },
            from, batch);
    };
    EXPECT_EQ(marks("1B^2G<", 0, 8), (std::vector<std::size_t>{2, 5}));
    EXPECT_EQ(marks("x 1BV\n1B\n^3G>", 0, 8), (std::vector<std::size_t>{4, 12}));
    EXPECT_EQ(marks("1b^ 0B^ 5G> 1BG^ B^ 1B", 0, 8), std::vector<std::size_t>{});
    EXPECT_EQ(seq::scan::next_designator_mark("  1B^", 5), seq::scan::none);
    for (std::size_t size = 0; size < 100; ++size) {
        std::string text = call_text(size, static_cast<unsigned>(size));
        for (std::size_t from : {std::size_t{0}, std::size_t{3}, size / 2}) {
            std::vector<std::size_t> expected;
            for (std::size_t at = from; at < size; ++at)
                if (designator_mark_at(text, at))
                    expected.push_back(at);
            for (std::size_t batch : {1u, 2u, 64u})
                ASSERT_EQ(marks(text, from, batch), expected)
                    << size << " " << from << " " << batch;
            EXPECT_EQ(seq::scan::next_designator_mark(text, from),
                      expected.empty() ? seq::scan::none : expected.front());
        }
    }
}

// The cursor over a batch scan hands out every place, whatever batches the
// scan returns, and skips the places before the one asked for.
TEST_P(Scan, PlacesComeOneAtATimeInOrder) {
    Use use(GetParam());
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += i % 3 == 0 ? "1B^ head " : "x 2GV SIDE ";
    std::vector<std::size_t> marks;
    auto all_marks = seq::scan::designator_marks_of(text);
    for (std::size_t at = all_marks.next(0); at != seq::scan::none; at = all_marks.next(at + 1))
        marks.push_back(at);
    ASSERT_EQ(marks.size(), 200u);
    for (std::size_t k = 0; k < 200; ++k)
        EXPECT_TRUE(text.compare(marks[k] - 2, 3, "1B^") == 0 ||
                    text.compare(marks[k] - 2, 3, "2GV") == 0);
    // Asking from further on skips what lies before.
    auto skipping = seq::scan::designator_marks_of(text);
    for (std::size_t k = 0; k < 200; k += 37)
        EXPECT_EQ(skipping.next(marks[k] - 1), marks[k]);
    EXPECT_EQ(skipping.next(text.size()), seq::scan::none);
}

TEST_P(Scan, FindsLineOpenings) {
    Use use(GetParam());
    EXPECT_EQ(seq::scan::next_line_opening_with("a\n b\n\nc\r\n\r\n", 0, "\n\r"), 4u);
    EXPECT_EQ(seq::scan::next_line_opening_with("a\n b\n\nc\r\n\r\n", 5, "\n\r"), 8u);
    EXPECT_EQ(seq::scan::next_line_opening_with("a\n b\n\nc\r\n\r\n", 0, " "), 1u);
    EXPECT_EQ(seq::scan::next_line_opening_with("a\n", 0, "\n\r "), seq::scan::none);
    EXPECT_EQ(seq::scan::next_line_opening_with("", 0, "\n"), seq::scan::none);
    for (std::size_t size = 0; size < 100; ++size) {
        std::string text = call_text(size, static_cast<unsigned>(size) + 11);
        for (std::string_view bytes : {"\n\r", "\n\r ", " "}) {
            for (std::size_t from = 0; from <= size; from += 7) {
                std::size_t expected = seq::scan::none;
                for (std::size_t at = from; at + 1 < size && expected == seq::scan::none; ++at)
                    if (text[at] == '\n' && bytes.find(text[at + 1]) != std::string_view::npos)
                        expected = at;
                ASSERT_EQ(seq::scan::next_line_opening_with(text, from, bytes), expected)
                    << size << " " << from;
            }
        }
    }
}

// Each place tells whether a newline lies between it and the place before
// it, across batches and blocks; one to four words are looked for at once.
TEST_P(Scan, FindsWordsInEitherCase) {
    Use use(GetParam());
    using seq::scan::WordPlace;
    auto places = [&](std::string_view text, std::size_t from, std::size_t batch,
                      std::span<const std::string_view> words) {
        return all_places<WordPlace>(
            [&](std::size_t at, std::span<WordPlace> found) {
                return seq::scan::words_either_case(text, at, words, found);
            },
            from, batch);
    };
    const std::string_view three[] = {"head", "side", "tmps"};
    EXPECT_EQ(places("Head HEAD head hEAD xheadx SIDE tmps TMPSIDE", 0, 8, three),
              (std::vector<WordPlace>{{5, false},
                                      {10, false},
                                      {21, false},
                                      {27, false},
                                      {32, false},
                                      {37, false},
                                      {40, false}}));
    EXPECT_EQ(places("HEA\nD hea", 0, 8, three), std::vector<WordPlace>{});
    EXPECT_EQ(places("\nside\r\nx\n\nHEAD side\n", 0, 8, three),
              (std::vector<WordPlace>{{1, true}, {10, true}, {15, false}}));
    const std::vector<std::string_view> word_sets[] = {
        {"side"}, {"head", "tmps"}, {"head", "side", "tmps"}, {"tmps", "side", "head", "xxxx"}};
    for (std::size_t size = 0; size < 200; ++size) {
        std::string text = call_text(size, static_cast<unsigned>(size) + 5);
        for (std::span<const std::string_view> words : word_sets)
            for (std::size_t from : {std::size_t{0}, std::size_t{1}, size / 3}) {
                std::vector<WordPlace> expected;
                bool after_newline = false;
                for (std::size_t at = from; at < size; ++at) {
                    after_newline = after_newline || text[at] == '\n';
                    if (std::any_of(words.begin(), words.end(), [&](std::string_view word) {
                            return word_at(text, at, word);
                        })) {
                        expected.push_back({at, after_newline});
                        after_newline = false;
                    }
                }
                for (std::size_t batch : {1u, 3u, 64u})
                    ASSERT_EQ(places(text, from, batch, words), expected)
                        << size << " " << from << " " << words.size();
            }
    }
}

TEST_P(Scan, LowersCapitalsOnly) {
    Use use(GetParam());
    std::string every_byte;
    for (int b = 0; b < 256; ++b)
        every_byte.push_back(static_cast<char>(b));
    for (std::size_t size = 0; size <= every_byte.size(); size += 1 + size / 8) {
        std::string_view text = std::string_view(every_byte).substr(every_byte.size() - size);
        std::string lowered(size, '?');
        seq::scan::lower_capitals(text, lowered.data());
        for (std::size_t i = 0; i < size; ++i) {
            char c = text[i];
            ASSERT_EQ(lowered[i], c >= 'A' && c <= 'Z' ? c + 32 : c) << size << " " << i;
        }
    }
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
