// The scans with WebAssembly's 128-bit vector instructions (SIMD128), which
// every engine that runs the suite's WebAssembly has (Node, and browsers
// since 2023): the build asks for them, so they are the fastest scans there.
// The C library's memchr is a plain loop in WebAssembly, and only takes the
// bytes after the last whole block. The scans are those written once for
// every processor (scan_parts.hpp), 16 bytes at a time, and take 64 bytes a
// step, four compares, where a step makes one bit a byte.

#include <wasm_simd128.h>

#include <bit>

#include "scan_parts.hpp"
#include "sequence.hpp"

namespace seq::scan {

namespace {

// WebAssembly's instructions for the scans written once in scan_parts.hpp.
struct Simd128 {
    using Vector = v128_t;
    static constexpr std::size_t width = 16;
    static Vector load(const char* p) { return wasm_v128_load(p); }
    static void store(char* p, Vector v) { wasm_v128_store(p, v); }
    static Vector splat(char c) { return wasm_i8x16_splat(c); }
    static Vector equal(Vector a, Vector b) { return wasm_i8x16_eq(a, b); }
    static Vector either(Vector a, Vector b) { return wasm_v128_or(a, b); }
    static Vector both(Vector a, Vector b) { return wasm_v128_and(a, b); }
    static Vector differ(Vector a, Vector b) { return wasm_v128_xor(a, b); }
    static Vector add(Vector a, Vector b) { return wasm_i8x16_add(a, b); }
    static unsigned bits(Vector m) { return static_cast<std::uint16_t>(wasm_i8x16_bitmask(m)); }
    static Vector subtract(Vector a, Vector b) { return wasm_i8x16_sub(a, b); }
    static Vector least(Vector a, Vector b) { return wasm_u8x16_min(a, b); }
};

inline std::uint64_t equal_bits(const char* block, char c) {
    return parts::equal_bits<Simd128>(block, c);
}

inline std::uint64_t newline_bits(const char* block) {
    return equal_bits(block, '\n');
}

inline parts::BlockMasks block_masks(const char* block) {
    return {newline_bits(block), parts::range_bits<Simd128>(block, 'A', 'Z' - 'A'),
            equal_bits(block, ' ')};
}

std::size_t newline_wasm(std::string_view text, std::size_t from) {
    const char* p = text.data();
    std::size_t at = from;
    for (; at + 16 <= text.size(); at += 16)
        if (unsigned found = Simd128::bits(parts::is<Simd128>(Simd128::load(p + at), '\n')))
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

std::size_t designator_marks_wasm(std::string_view text, std::size_t from,
                                  std::span<std::size_t> found) {
    return parts::designator_marks_by_vectors<Simd128, parts::designator_marks_in_tail<Simd128>>(
        text, from, found);
}

std::size_t line_opening_wasm(std::string_view text, std::size_t from, std::string_view bytes) {
    return parts::line_opening_by_vectors<Simd128, parts::line_opening_library>(text, from, bytes);
}

// 64 bytes a step, as most steps find one word or none; 16 at a time in the
// tail.
template <std::size_t Count>
std::size_t words_wasm(std::string_view text, std::size_t from,
                       std::span<const std::string_view> words, std::span<WordPlace> found,
                       bool after_newline) {
    const parts::Letters<Simd128, Count> letters(words);
    std::size_t at = from;
    std::size_t count = parts::words_in_steps(text, at, letters, found, 0, after_newline);
    return parts::words_by_vectors(text, at, letters, found, count, after_newline);
}

std::size_t words_either_case_wasm(std::string_view text, std::size_t from,
                                   std::span<const std::string_view> words,
                                   std::span<WordPlace> found) {
    static constexpr parts::WordScan scans[] = {words_wasm<1>, words_wasm<2>, words_wasm<3>,
                                                words_wasm<4>};
    return parts::for_word_count(scans, text, from, words, found);
}

void lower_capitals_wasm(std::string_view text, char* out) {
    parts::lower_capitals_by_vectors<Simd128, parts::lower_capitals_plain>(text, out);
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
