#pragma once
// Pieces shared by the implementations of the scans (scan.cpp and the
// processor-specific files); not for programs.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

#include "scan.hpp"
#include "sequence.hpp"

namespace seq::scan::parts {

// The scans built on the C library's memchr, which is itself vectorised on
// most systems: the fast implementation where this suite has no vector code
// of its own, and what the vector code falls back to near the end of a text.
const Scans& library();

// The implementations with this processor's vector instructions that the
// processor the program runs on can execute, fastest last; none where the
// suite has no vector code for the processor.
std::span<const Scans* const> vector_scans();

std::size_t newline_library(std::string_view text, std::size_t from);
std::size_t date_line_library(std::string_view lines, std::size_t from, std::int64_t& newlines);
std::size_t separator_line_library(std::string_view lines, std::size_t from, std::int64_t& skip);

std::size_t newlines_plain(std::string_view text, std::size_t from, std::span<std::size_t> found);
std::size_t long_line_plain(std::string_view lines, std::size_t from, std::size_t longest);
std::size_t newlines_library(std::string_view text, std::size_t from, std::span<std::size_t> found);
std::size_t long_line_library(std::string_view lines, std::size_t from, std::size_t longest);

// The call-text scans: the plain loops, which are the reference, and the
// tests of single places that every implementation shares for the bytes
// its blocks do not cover.
std::size_t designator_marks_plain(std::string_view text, std::size_t from,
                                   std::span<std::size_t> found);
std::size_t line_opening_plain(std::string_view text, std::size_t from, std::string_view bytes);
std::size_t line_opening_library(std::string_view text, std::size_t from, std::string_view bytes);
std::size_t words_either_case_plain(std::string_view text, std::size_t from,
                                    std::span<const std::string_view> words,
                                    std::span<WordPlace> found);
void lower_capitals_plain(std::string_view text, char* out);

// True when a date line starts at `at` of a run of lines.
inline bool date_line_at(std::string_view lines, std::size_t at) {
    return is_date_line(lines.substr(at));
}

// True when the facing mark of a picture designator stands at `at` (2 or
// later) of `text`.
inline bool designator_mark_at(const char* text, std::size_t at) {
    auto in = [](char c, char low, char high) { return c >= low && c <= high; };
    char mark = text[at];
    char letter = text[at - 1];
    return (mark == '^' || mark == 'V' || mark == '<' || mark == '>') &&
           (letter == 'B' || letter == 'G') && in(text[at - 2], '1', '4');
}

// True when `word` (small letters) stands at `at` of `text` in small
// letters or in capitals throughout.
inline bool word_either_case_at(std::string_view text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size())
        return false;
    if (word.size() == 4) {
        // Small letters differ from capitals in one bit, 0x20, each.
        std::uint32_t four, small;
        std::memcpy(&four, text.data() + at, 4);
        std::memcpy(&small, word.data(), 4);
        return four == small || four == (small & ~0x20202020u);
    }
    bool capitals = text[at] != word[0];
    for (std::size_t k = 0; k < word.size(); ++k) {
        char expected = capitals ? static_cast<char>(word[k] - ('a' - 'A')) : word[k];
        if (text[at + k] != expected)
            return false;
    }
    return true;
}

inline char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// What the vector implementations share: how the bits that a block of
// compares makes become places, and the loops over 64-byte steps that only
// differ in how a step's bits are made (a function given as a template
// argument, inlined into each caller, so that its vector code is compiled
// for the instructions the caller may use).

// Writes the places of the bits of `bits`, counted from `at`, to `found`
// from `count` on, until it is full; returns the new count.
inline std::size_t put_places(std::uint64_t bits, std::size_t at, std::span<std::size_t> found,
                              std::size_t count) {
    for (; bits != 0 && count < found.size(); bits &= bits - 1)
        found[count++] = at + static_cast<std::size_t>(std::countr_zero(bits));
    return count;
}

// The last bytes of a text that a whole block no longer covers are copied
// to a block of zeros, which no scan finds anything in, and scanned there:
// a line's end costs no byte-by-byte loop.
struct Tail {
    alignas(16) char bytes[48] = {};
};

// Writes the places of the bits of `hits`, counted from `at`, to `found`
// from `count` on, until it is full; returns the new count. `newlines` has
// a bit for each newline of the block; `after_newline` carries from block to
// block whether one has passed since the last place found.
//
// Most blocks hold no word or one, some two: up to two are written without
// a branch on how many there are, and the count then moves past those that
// were real. `x ^ (x - 1)` is the bits of x up to its lowest set one.
inline std::size_t put_words(std::uint64_t hits, std::uint64_t newlines, std::size_t at,
                             std::span<WordPlace> found, std::size_t count, bool& after_newline) {
    auto many = static_cast<std::size_t>(std::popcount(hits));
    if (many <= 2 && found.size() - count >= 2) {
        std::uint64_t second = hits & (hits - 1);
        std::uint64_t up_to_first = hits ^ (hits - 1);
        std::uint64_t up_to_second = second ^ (second - 1);
        found[count] = {at + static_cast<std::size_t>(std::countr_zero(hits)),
                        static_cast<bool>(after_newline | ((newlines & up_to_first) != 0))};
        found[count + 1] = {at + static_cast<std::size_t>(std::countr_zero(second)),
                            (newlines & up_to_second & ~up_to_first) != 0};
        // The bits up to the last place, none when there is none.
        std::uint64_t up_to_last =
            (up_to_first & -std::uint64_t{many >= 1}) | (up_to_second & -std::uint64_t{many >= 2});
        after_newline =
            static_cast<bool>((after_newline & (many == 0)) | ((newlines & ~up_to_last) != 0));
        return count + many;
    }
    for (; hits != 0 && count < found.size(); hits &= hits - 1) {
        std::uint64_t up_to_here = hits ^ (hits - 1);
        found[count++] = {at + static_cast<std::size_t>(std::countr_zero(hits)),
                          static_cast<bool>(after_newline | ((newlines & up_to_here) != 0))};
        after_newline = false;
        newlines &= ~up_to_here;
    }
    after_newline = static_cast<bool>(after_newline | (newlines != 0));
    return count;
}

// A word scan made for a number of words, picking up after a block that
// ended with `after_newline`.
using WordScan = std::size_t (*)(std::string_view text, std::size_t from,
                                 std::span<const std::string_view> words,
                                 std::span<WordPlace> found, bool after_newline);

// Calls the one of `scans` made for the number of words there are (one to
// four, the first four of more): the letters then stay in registers.
inline std::size_t for_word_count(const WordScan (&scans)[4], std::string_view text,
                                  std::size_t from, std::span<const std::string_view> words,
                                  std::span<WordPlace> found) {
    if (words.empty())
        return 0;
    std::size_t count = std::min(words.size(), std::size(scans));
    return scans[count - 1](text, from, words.first(count), found, false);
}

// Hands out the offsets of the newlines of one step at `base`, as many as
// `found` has room for after the `count` it holds. Room for a whole step
// spares a look at the room for each newline.
inline std::size_t take_newlines(std::uint64_t bits, std::size_t base, std::span<std::size_t> found,
                                 std::size_t count) {
    std::size_t* out = found.data() + count;
    if (found.size() - count >= 64) {
        for (; bits != 0; bits &= bits - 1)
            *out++ = base + static_cast<unsigned>(std::countr_zero(bits));
        return static_cast<std::size_t>(out - found.data());
    }
    for (; bits != 0 && count < found.size(); bits &= bits - 1, ++count)
        *out++ = base + static_cast<unsigned>(std::countr_zero(bits));
    return count;
}

// The search for newlines, 64 bytes a step, `bits_of` making the bits of a
// step; the bytes after the last whole step are left to memchr. Made part of
// each caller, so that a step's vector code is compiled for its processor.
template <std::uint64_t (*bits_of)(const char*)>
[[gnu::always_inline]] inline std::size_t newlines_in_steps(std::string_view text, std::size_t from,
                                                            std::span<std::size_t> found) {
    std::size_t count = 0;
    std::size_t at = from;
    for (; at + 64 <= text.size() && count < found.size(); at += 64)
        count = take_newlines(bits_of(text.data() + at), at, found, count);
    if (count == found.size())
        return count;
    return count + newlines_library(text, at, found.subspan(count));
}

// One step at `base` in the search for a long line, `start` being where the
// line that reaches into the step began. Lines that begin and end inside the
// step are at most 64 bytes long, so only that line can be longer than
// `longest` (64 or more): it is, when it ends in the step too far from its
// start, or when it runs through the step and is already too long. Returns
// true when it is long; otherwise moves `start` to the line that reaches
// into the next step.
inline bool long_line_in_step(std::uint64_t newlines, std::size_t base, std::size_t& start,
                              std::size_t longest) {
    if (newlines == 0)
        return base + 64 - start > longest;
    std::size_t first = base + static_cast<std::size_t>(std::countr_zero(newlines));
    if (first + 1 - start > longest)
        return true;
    start = base + 64 - static_cast<std::size_t>(std::countl_zero(newlines));
    return false;
}

// The search for a long line, 64 bytes a step as above.
template <std::uint64_t (*bits_of)(const char*)>
[[gnu::always_inline]] inline std::size_t
long_line_in_steps(std::string_view lines, std::size_t from, std::size_t longest) {
    if (longest < 64)
        return long_line_library(lines, from, longest);
    std::size_t start = from;
    for (std::size_t at = from; at + 64 <= lines.size(); at += 64)
        if (long_line_in_step(bits_of(lines.data() + at), at, start, longest))
            return start;
    return long_line_library(lines, start, longest);
}

// Three masks of a 64-byte block, one bit per byte: newlines, capital
// letters and spaces.
struct BlockMasks {
    std::uint64_t newline;
    std::uint64_t capital;
    std::uint64_t space;
};

// Scans whole 64-byte blocks from `at` and returns the first date line, or
// npos with `at` left where whole blocks ran out. A date line can only follow
// a newline when the line begins with a capital letter and has a space as
// its fourth byte, and such places are rare (call lines are capitals, but
// few have a space there; picture and blank lines begin otherwise), so the
// three masks of a block pick the candidates and only those are checked. A
// line start may lie in the next block, whose masks are therefore made one
// step ahead. The newlines passed are counted along the way.
template <BlockMasks (*masks_of)(const char*)>
[[gnu::always_inline]] inline std::size_t date_line_blocks(std::string_view lines, std::size_t& at,
                                                           std::int64_t& newlines) {
    const char* data = lines.data();
    if (at + 128 > lines.size())
        return std::string_view::npos;
    BlockMasks here = masks_of(data + at);
    for (; at + 128 <= lines.size(); at += 64) {
        BlockMasks next = masks_of(data + at + 64);
        std::uint64_t hits = here.newline & (here.capital >> 1 | next.capital << 63) &
                             (here.space >> 4 | next.space << 60);
        for (; hits != 0; hits &= hits - 1) {
            int bit = std::countr_zero(hits);
            std::size_t start = at + static_cast<std::size_t>(bit) + 1;
            if (date_line_at(lines, start)) {
                std::uint64_t passed = bit == 63 ? ~0ull : (2ull << bit) - 1;
                newlines += std::popcount(here.newline & passed);
                return start;
            }
        }
        newlines += std::popcount(here.newline);
        here = next;
    }
    return std::string_view::npos;
}

// The search for a date line: whole blocks with `blocks`, then memchr.
template <std::size_t (*blocks)(std::string_view, std::size_t&, std::int64_t&)>
std::size_t date_line_by_blocks(std::string_view lines, std::size_t from, std::int64_t& newlines) {
    if (from < lines.size() && date_line_at(lines, from))
        return from;
    std::size_t at = from;
    if (std::size_t found = blocks(lines, at, newlines); found != std::string_view::npos)
        return found;
    // The bytes after the last whole block, from the first newline that the
    // blocks have not counted.
    for (; (at = newline_library(lines, at)) != std::string_view::npos;) {
        ++newlines;
        if (++at < lines.size() && date_line_at(lines, at))
            return at;
    }
    return std::string_view::npos;
}

// Passes over whole 64-byte blocks from `at`, counting the separator lines
// that start in them, until the one after `skip` others: its offset, or npos
// with `at` left where whole blocks ran out. `bits_of(block, c)` has a bit
// for each byte c of a block.
template <std::uint64_t (*bits_of)(const char*, char)>
[[gnu::always_inline]] inline std::size_t separator_blocks(std::string_view lines, std::size_t& at,
                                                           std::int64_t& skip) {
    const char* data = lines.data();
    // Bit 0: whether the byte at `at` starts a line.
    std::uint64_t line_start = at == 0 || data[at - 1] == '\n' ? 1 : 0;
    for (; at + 64 <= lines.size(); at += 64) {
        std::uint64_t newline = bits_of(data + at, '\n');
        std::uint64_t form_feed = bits_of(data + at, '\f');
        std::uint64_t starts = form_feed & (newline << 1 | line_start);
        line_start = newline >> 63;
        auto found = static_cast<std::int64_t>(std::popcount(starts));
        if (found > skip) {
            for (std::int64_t passed = 0; passed < skip; ++passed)
                starts &= starts - 1;
            skip = 0;
            return at + static_cast<std::size_t>(std::countr_zero(starts));
        }
        skip -= found;
    }
    return std::string_view::npos;
}

// The search for a separator line: whole blocks with `blocks`, then memchr.
template <std::size_t (*blocks)(std::string_view, std::size_t&, std::int64_t&)>
std::size_t separator_line_by_blocks(std::string_view lines, std::size_t from, std::int64_t& skip) {
    if (from >= lines.size())
        return std::string_view::npos;
    skip = std::max<std::int64_t>(skip, 0);
    std::size_t at = from;
    if (std::size_t found = blocks(lines, at, skip); found != std::string_view::npos)
        return found;
    return separator_line_library(lines, at, skip);
}

// The vector scans written once for every processor, over a type `V` that
// names the processor's instructions on a vector of V::width bytes, byte by
// byte: `Vector`, `load` and `store` (anywhere in memory), `splat` (every
// byte the same), `equal`, `either` (or), `both` (and), `differ` (exclusive
// or), `add`, `subtract`, `least` (the smaller as unsigned bytes), and
// `bits` (one bit a byte, set where the byte's top bit is). Each piece is
// made part of its caller, as the loops above are. They take the
// instructions that the whole file is built for: a vector of an extension
// that only some functions may use (AVX2) cannot be passed to and from them.

// The bytes c of `bytes`.
template <class V>
[[gnu::always_inline]] inline typename V::Vector is(typename V::Vector bytes, char c) {
    return V::equal(bytes, V::splat(c));
}

// The bytes of `bytes` from `low` to `low + span`.
template <class V>
[[gnu::always_inline]] inline typename V::Vector in_range(typename V::Vector bytes, char low,
                                                          char span) {
    typename V::Vector offset = V::subtract(bytes, V::splat(low));
    return V::equal(V::least(offset, V::splat(span)), offset);
}

// The bytes c of a 64-byte block, one bit each.
template <class V>
[[gnu::always_inline]] inline std::uint64_t equal_bits(const char* block, char c) {
    std::uint64_t all = 0;
    for (std::size_t part = 0; part < 64 / V::width; ++part)
        all |= std::uint64_t{V::bits(is<V>(V::load(block + V::width * part), c))}
               << (V::width * part);
    return all;
}

// The bytes of a 64-byte block from `low` to `low + span`, one bit each.
template <class V>
[[gnu::always_inline]] inline std::uint64_t range_bits(const char* block, char low, char span) {
    std::uint64_t all = 0;
    for (std::size_t part = 0; part < 64 / V::width; ++part)
        all |= std::uint64_t{V::bits(in_range<V>(V::load(block + V::width * part), low, span))}
               << (V::width * part);
    return all;
}

// Bit k: the facing mark of a picture designator stands at p + k. Reads
// p - 2 to p + V::width - 1.
template <class V> [[gnu::always_inline]] inline unsigned designator_marks_at(const char* p) {
    typename V::Vector mark = V::load(p);
    typename V::Vector letter = V::load(p - 1);
    typename V::Vector facing = V::either(V::either(is<V>(mark, '^'), is<V>(mark, 'V')),
                                          V::either(is<V>(mark, '<'), is<V>(mark, '>')));
    typename V::Vector boy_or_girl = V::either(is<V>(letter, 'B'), is<V>(letter, 'G'));
    return V::bits(V::both(facing, V::both(boy_or_girl, in_range<V>(V::load(p - 2), '1', 3))));
}

// The search for designator marks, a vector at a time; `rest` takes the
// bytes after the last whole vector, when `found` still has room.
template <class V, std::size_t (*rest)(std::string_view, std::size_t, std::span<std::size_t>)>
[[gnu::always_inline]] inline std::size_t
designator_marks_by_vectors(std::string_view text, std::size_t from, std::span<std::size_t> found) {
    std::size_t count = 0;
    std::size_t at = std::max<std::size_t>(from, 2);
    for (; at + V::width <= text.size() && count < found.size(); at += V::width)
        count = put_places(designator_marks_at<V>(text.data() + at), at, found, count);
    if (count == found.size())
        return count;
    return count + rest(text, at, found.subspan(count));
}

// The marks in the bytes from `at` (2 or later) to the end, fewer than a
// 16-byte vector holds.
template <class V>
[[gnu::always_inline]] inline std::size_t
designator_marks_in_tail(std::string_view text, std::size_t at, std::span<std::size_t> found) {
    static_assert(V::width == 16);
    if (at >= text.size())
        return 0;
    // The two bytes before the tail go with it: a mark at its start may
    // belong to a designator that begins before it.
    Tail tail;
    std::memcpy(tail.bytes, text.data() + at - 2, text.size() - at + 2);
    return put_places(designator_marks_at<V>(tail.bytes + 2), at, found, 0);
}

// The search for a line opening, a vector at a time; `rest` takes the bytes
// after the last whole vector.
template <class V, std::size_t (*rest)(std::string_view, std::size_t, std::string_view)>
[[gnu::always_inline]] inline std::size_t
line_opening_by_vectors(std::string_view text, std::size_t from, std::string_view bytes) {
    if (bytes.empty())
        return std::string_view::npos;
    const char* p = text.data();
    const typename V::Vector first = V::splat(bytes[0]);
    const typename V::Vector second = V::splat(bytes[std::min<std::size_t>(1, bytes.size() - 1)]);
    const typename V::Vector third = V::splat(bytes[std::min<std::size_t>(2, bytes.size() - 1)]);
    std::size_t at = from;
    for (; at + V::width + 1 <= text.size(); at += V::width) {
        typename V::Vector next = V::load(p + at + 1);
        typename V::Vector opens = V::either(
            V::equal(next, first), V::either(V::equal(next, second), V::equal(next, third)));
        if (unsigned found = V::bits(V::both(is<V>(V::load(p + at), '\n'), opens)))
            return at + static_cast<std::size_t>(std::countr_zero(found));
    }
    return rest(text, at, bytes);
}

// The letters of `Count` words, one vector of copies of each.
template <class V, std::size_t Count> struct Letters {
    typename V::Vector of[Count][4];

    [[gnu::always_inline]] explicit Letters(std::span<const std::string_view> words) {
        for (std::size_t w = 0; w < Count; ++w)
            for (std::size_t k = 0; k < 4; ++k)
                of[w][k] = V::splat(words[w][k]);
    }
};

// Bit k: one of the words stands at p + k in small letters or in capitals
// throughout. Letters folded to small ones find each word in either case at
// once. Only a capital and its small letter fold to a small letter, so the
// bytes found are letters, and they share one case when their case bits
// agree. Reads p to p + V::width + 2.
template <class V, std::size_t Count>
[[gnu::always_inline]] inline unsigned folded_words(const char* p,
                                                    const Letters<V, Count>& letters) {
    const typename V::Vector fold = V::splat(0x20);
    typename V::Vector bytes[4], folded[4];
    for (std::size_t k = 0; k < 4; ++k) {
        bytes[k] = V::load(p + k);
        folded[k] = V::either(bytes[k], fold);
    }
    typename V::Vector any = V::splat(0);
    for (std::size_t w = 0; w < Count; ++w)
        any = V::either(any, V::both(V::both(V::equal(folded[0], letters.of[w][0]),
                                             V::equal(folded[1], letters.of[w][1])),
                                     V::both(V::equal(folded[2], letters.of[w][2]),
                                             V::equal(folded[3], letters.of[w][3]))));
    typename V::Vector cases =
        V::either(V::differ(bytes[0], bytes[1]),
                  V::either(V::differ(bytes[0], bytes[2]), V::differ(bytes[0], bytes[3])));
    typename V::Vector one_case = V::equal(V::both(cases, fold), V::splat(0));
    return V::bits(V::both(any, one_case));
}

// The words of whole 64-byte steps from `at` on, written to `found` from
// `count` on; returns the new count, with `at` left where whole steps ran
// out or `found` became full. Most steps find one word or none.
template <class V, std::size_t Count>
[[gnu::always_inline]] inline std::size_t
words_in_steps(std::string_view text, std::size_t& at, const Letters<V, Count>& letters,
               std::span<WordPlace> found, std::size_t count, bool& after_newline) {
    // The last vector of a step reads 3 bytes past the step.
    for (; at + 64 + 3 <= text.size() && count < found.size(); at += 64) {
        const char* block = text.data() + at;
        std::uint64_t hits = 0;
        for (std::size_t part = 0; part < 64 / V::width; ++part)
            hits |= std::uint64_t{folded_words(block + V::width * part, letters)}
                    << (V::width * part);
        count = put_words(hits, equal_bits<V>(block, '\n'), at, found, count, after_newline);
    }
    return count;
}

// The search for words with 16-byte vectors from `at` on, to the end (the
// last bytes in a copy), writing to `found` from `count` on; returns the
// new count.
template <class V, std::size_t Count>
[[gnu::always_inline]] inline std::size_t
words_by_vectors(std::string_view text, std::size_t at, const Letters<V, Count>& letters,
                 std::span<WordPlace> found, std::size_t count, bool after_newline) {
    static_assert(V::width == 16);
    for (; at + 19 <= text.size() && count < found.size(); at += 16) {
        const char* block = text.data() + at;
        count = put_words(folded_words(block, letters), V::bits(is<V>(V::load(block), '\n')), at,
                          found, count, after_newline);
    }
    if (count == found.size() || at >= text.size())
        return count;
    Tail tail;
    std::memcpy(tail.bytes, text.data() + at, text.size() - at);
    for (std::size_t block = 0; at + block < text.size() && count < found.size(); block += 16) {
        const char* bytes = tail.bytes + block;
        count = put_words(folded_words(bytes, letters), V::bits(is<V>(V::load(bytes), '\n')),
                          at + block, found, count, after_newline);
    }
    return count;
}

// Lowers the capitals of `text` into `out`, a vector at a time; `rest`
// takes the bytes after the last whole vector.
template <class V, void (*rest)(std::string_view, char*)>
[[gnu::always_inline]] inline void lower_capitals_by_vectors(std::string_view text, char* out) {
    const char* p = text.data();
    std::size_t i = 0;
    for (; i + V::width <= text.size(); i += V::width) {
        typename V::Vector bytes = V::load(p + i);
        typename V::Vector capital = in_range<V>(bytes, 'A', 'Z' - 'A');
        V::store(out + i, V::add(bytes, V::both(capital, V::splat('a' - 'A'))));
    }
    rest(text.substr(i), out + i);
}

} // namespace seq::scan::parts
