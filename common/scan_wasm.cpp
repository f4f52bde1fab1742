// The scans with WebAssembly's 128-bit vector instructions (SIMD128), which
// every engine that runs the suite's WebAssembly has (Node, and browsers
// since 2023): the build asks for them, so they are the fastest scans there.
// The C library's memchr is a plain loop in WebAssembly, and only takes the
// bytes after the last whole block. The scans follow the x86-64 ones
// (scan_x86.cpp) 16 bytes at a time, and take 64 bytes a step, four
// compares, where a step makes one bit a byte.

#include <wasm_simd128.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "scan_parts.hpp"
#include "sequence.hpp"

namespace seq::scan {

namespace {

inline v128_t load(const char* p) {
    return wasm_v128_load(p);
}
inline v128_t is(v128_t bytes, char c) {
    return wasm_i8x16_eq(bytes, wasm_i8x16_splat(c));
}
inline v128_t either(v128_t a, v128_t b) {
    return wasm_v128_or(a, b);
}
inline v128_t both(v128_t a, v128_t b) {
    return wasm_v128_and(a, b);
}
inline unsigned bits(v128_t m) {
    return static_cast<std::uint16_t>(wasm_i8x16_bitmask(m));
}
// The bytes of `bytes` that lie in [low, low + span].
inline v128_t in_range(v128_t bytes, char low, char span) {
    v128_t offset = wasm_i8x16_sub(bytes, wasm_i8x16_splat(low));
    return wasm_i8x16_eq(wasm_u8x16_min(offset, wasm_i8x16_splat(span)), offset);
}

// The bits of a 64-byte block that four 16-byte masks make.
template <class Mask> inline std::uint64_t block_bits(const char* block, Mask mask) {
    std::uint64_t all = 0;
    for (int part = 0; part < 4; ++part)
        all |= std::uint64_t{bits(mask(load(block + 16 * part)))} << (16 * part);
    return all;
}

inline std::uint64_t equal_bits(const char* block, char c) {
    return block_bits(block, [c](v128_t bytes) { return is(bytes, c); });
}

inline std::uint64_t newline_bits(const char* block) {
    return equal_bits(block, '\n');
}

inline parts::BlockMasks block_masks(const char* block) {
    return {newline_bits(block),
            block_bits(block, [](v128_t bytes) { return in_range(bytes, 'A', 'Z' - 'A'); }),
            equal_bits(block, ' ')};
}

std::size_t newline_wasm(std::string_view text, std::size_t from) {
    const char* p = text.data();
    std::size_t at = from;
    for (; at + 16 <= text.size(); at += 16)
        if (unsigned found = bits(is(load(p + at), '\n')))
            return at + static_cast<std::size_t>(std::countr_zero(found));
    return parts::newline_library(text, at);
}

std::size_t date_line_blocks(std::string_view lines, std::size_t& at, std::int64_t& newlines) {
    return parts::date_line_blocks<block_masks>(lines, at, newlines);
}

std::size_t date_line_wasm(std::string_view lines, std::size_t from, std::int64_t& newlines) {
    return parts::date_line_by_blocks<date_line_blocks>(lines, from, newlines);
}

std::size_t separator_blocks(std::string_view lines, std::size_t& at, std::int64_t& skip) {
    return parts::separator_blocks<equal_bits>(lines, at, skip);
}

std::size_t separator_line_wasm(std::string_view lines, std::size_t from, std::int64_t& skip) {
    return parts::separator_line_by_blocks<separator_blocks>(lines, from, skip);
}

std::size_t newlines_wasm(std::string_view text, std::size_t from, std::span<std::size_t> found) {
    return parts::newlines_in_steps<newline_bits>(text, from, found);
}

std::size_t long_line_wasm(std::string_view lines, std::size_t from, std::size_t longest) {
    return parts::long_line_in_steps<newline_bits>(lines, from, longest);
}

// Bit k: the facing mark of a picture designator stands at p + k. Reads
// p - 2 to p + 15.
inline unsigned designator_marks(const char* p) {
    v128_t mark = load(p);
    v128_t letter = load(p - 1);
    v128_t facing =
        either(either(is(mark, '^'), is(mark, 'V')), either(is(mark, '<'), is(mark, '>')));
    v128_t boy_or_girl = either(is(letter, 'B'), is(letter, 'G'));
    return bits(both(facing, both(boy_or_girl, in_range(load(p - 2), '1', 3))));
}

std::size_t designator_marks_wasm(std::string_view text, std::size_t from,
                                  std::span<std::size_t> found) {
    std::size_t count = 0;
    std::size_t at = std::max<std::size_t>(from, 2);
    for (; at + 16 <= text.size() && count < found.size(); at += 16)
        count = parts::put_places(designator_marks(text.data() + at), at, found, count);
    if (count == found.size() || at >= text.size())
        return count;
    // The two bytes before the tail go with it: a mark at its start may
    // belong to a designator that begins before it.
    parts::Tail tail;
    std::memcpy(tail.bytes, text.data() + at - 2, text.size() - at + 2);
    return parts::put_places(designator_marks(tail.bytes + 2), at, found, count);
}

std::size_t line_opening_wasm(std::string_view text, std::size_t from, std::string_view bytes) {
    if (bytes.empty())
        return none;
    const char* p = text.data();
    const v128_t first = wasm_i8x16_splat(bytes[0]);
    const v128_t second = wasm_i8x16_splat(bytes[std::min<std::size_t>(1, bytes.size() - 1)]);
    const v128_t third = wasm_i8x16_splat(bytes[std::min<std::size_t>(2, bytes.size() - 1)]);
    std::size_t at = from;
    for (; at + 17 <= text.size(); at += 16) {
        v128_t next = load(p + at + 1);
        v128_t opens = either(wasm_i8x16_eq(next, first),
                              either(wasm_i8x16_eq(next, second), wasm_i8x16_eq(next, third)));
        if (unsigned found = bits(both(is(load(p + at), '\n'), opens)))
            return at + static_cast<std::size_t>(std::countr_zero(found));
    }
    return parts::line_opening_library(text, at, bytes);
}

// The letters of `Count` words, one vector of copies of each.
template <std::size_t Count> struct Letters { v128_t of[Count][4]; };

// Bit k: one of the words stands at p + k in small letters or in capitals
// throughout. Letters folded to small ones find each word in either case at
// once. Only a capital and its small letter fold to a small letter, so the
// bytes found are letters, and they share one case when their case bits
// agree. Reads p to p + 18.
template <std::size_t Count>
inline unsigned folded_words(const char* p, const Letters<Count>& letters) {
    const v128_t fold = wasm_i8x16_splat(0x20);
    v128_t bytes[4], folded[4];
    for (std::size_t k = 0; k < 4; ++k) {
        bytes[k] = load(p + k);
        folded[k] = wasm_v128_or(bytes[k], fold);
    }
    v128_t any = wasm_i8x16_splat(0);
    for (std::size_t w = 0; w < Count; ++w)
        any = either(any, both(both(wasm_i8x16_eq(folded[0], letters.of[w][0]),
                                    wasm_i8x16_eq(folded[1], letters.of[w][1])),
                               both(wasm_i8x16_eq(folded[2], letters.of[w][2]),
                                    wasm_i8x16_eq(folded[3], letters.of[w][3]))));
    v128_t cases =
        either(wasm_v128_xor(bytes[0], bytes[1]),
               either(wasm_v128_xor(bytes[0], bytes[2]), wasm_v128_xor(bytes[0], bytes[3])));
    v128_t one_case = wasm_i8x16_eq(both(cases, fold), wasm_i8x16_splat(0));
    return bits(both(any, one_case));
}

// 64 bytes a step, as most steps find one word or none; 16 at a time in the
// tail.
template <std::size_t Count>
std::size_t words_wasm(std::string_view text, std::size_t from,
                       std::span<const std::string_view> words, std::span<WordPlace> found,
                       bool after_newline) {
    Letters<Count> letters;
    for (std::size_t w = 0; w < Count; ++w)
        for (std::size_t k = 0; k < 4; ++k)
            letters.of[w][k] = wasm_i8x16_splat(words[w][k]);
    std::size_t count = 0;
    std::size_t at = from;
    for (; at + 67 <= text.size() && count < found.size(); at += 64) {
        const char* block = text.data() + at;
        std::uint64_t hits = 0;
        for (int part = 0; part < 4; ++part)
            hits |= std::uint64_t{folded_words(block + 16 * part, letters)} << (16 * part);
        count = parts::put_words(hits, newline_bits(block), at, found, count, after_newline);
    }
    for (; at + 19 <= text.size() && count < found.size(); at += 16) {
        const char* block = text.data() + at;
        count = parts::put_words(folded_words(block, letters), bits(is(load(block), '\n')), at,
                                 found, count, after_newline);
    }
    if (count == found.size() || at >= text.size())
        return count;
    parts::Tail tail;
    std::memcpy(tail.bytes, text.data() + at, text.size() - at);
    for (std::size_t block = 0; at + block < text.size() && count < found.size(); block += 16) {
        const char* bytes = tail.bytes + block;
        count = parts::put_words(folded_words(bytes, letters), bits(is(load(bytes), '\n')),
                                 at + block, found, count, after_newline);
    }
    return count;
}

std::size_t words_either_case_wasm(std::string_view text, std::size_t from,
                                   std::span<const std::string_view> words,
                                   std::span<WordPlace> found) {
    static constexpr parts::WordScan scans[] = {words_wasm<1>, words_wasm<2>, words_wasm<3>,
                                                words_wasm<4>};
    return parts::for_word_count(scans, text, from, words, found);
}

void lower_capitals_wasm(std::string_view text, char* out) {
    const char* p = text.data();
    std::size_t i = 0;
    for (; i + 16 <= text.size(); i += 16) {
        v128_t bytes = load(p + i);
        v128_t capital = in_range(bytes, 'A', 'Z' - 'A');
        bytes = wasm_i8x16_add(bytes, both(capital, wasm_i8x16_splat('a' - 'A')));
        wasm_v128_store(out + i, bytes);
    }
    parts::lower_capitals_plain(text.substr(i), out + i);
}

constexpr Scans wasm128 = {"wasm128",
                           newline_wasm,
                           date_line_wasm,
                           separator_line_wasm,
                           newlines_wasm,
                           long_line_wasm,
                           designator_marks_wasm,
                           line_opening_wasm,
                           words_either_case_wasm,
                           lower_capitals_wasm};

} // namespace

const Scans& fastest() {
    return wasm128;
}

std::span<const Scans* const> parts::vector_scans() {
    static constexpr const Scans* scans[] = {&wasm128};
    return scans;
}

} // namespace seq::scan
