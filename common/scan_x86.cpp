// The scans with x86-64 vector instructions: SSE2, which every x86-64
// processor has, and AVX2 where the processor has it (chosen at run time).
// Each falls back to the memchr-based scan for the bytes after its last whole
// block.

#include <algorithm>
#include <bit>
#include <cstring>
#include <immintrin.h>

#include "scan_parts.hpp"
#include "sequence.hpp"

namespace seq::scan {

namespace {

using parts::date_line_at;

// The AVX2 scans also count and find bits with POPCNT and BMI1, which every
// processor with AVX2 has; all three are asked for all the same.
bool has_avx2() {
    // Computed once, on the first call, and kept. All three features must be present, or the SSE2
    // scans are the ones chosen.
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                             __builtin_cpu_supports("popcnt");
    return avx2;
}

// The SSE2 instructions that the scans written once in scan_parts.hpp are
// made of.
struct Sse2 {
    using Vector = __m128i;
    static constexpr std::size_t width = 16;
    static Vector load(const char* p) {
        // An unaligned load: the scans load at any offset into the text, so no alignment is
        // assumed.
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static void store(char* p, Vector v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static Vector splat(char c) { return _mm_set1_epi8(c); }
    static Vector equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
    static Vector either(Vector a, Vector b) { return _mm_or_si128(a, b); }
    static Vector both(Vector a, Vector b) { return _mm_and_si128(a, b); }
    static Vector differ(Vector a, Vector b) { return _mm_xor_si128(a, b); }
    static Vector add(Vector a, Vector b) { return _mm_add_epi8(a, b); }
    // Takes the top bit of each byte, bit k for byte k, so a compare's all-ones bytes become a
    // 16-bit mask; the upper bits of the result are zero.
    static unsigned bits(Vector m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }
    static Vector subtract(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
    // Compares the bytes as unsigned, 0 to 255.
    static Vector least(Vector a, Vector b) { return _mm_min_epu8(a, b); }
};

// Most lines are short: a few 16-byte compares find a newline without a
// library call, which then takes over for the longer distances.
std::size_t newline_sse2(std::string_view text, std::size_t from) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::size_t j = from;
    // At most four blocks (64 bytes), and only whole blocks inside the text, so no load reads past
    // its end. A newline at from + 21 shows in the second block as bit 5, so the result is j + 5
    // with j = from + 16.
    for (int blocks = 0; blocks < 4 && j + 16 <= n; ++blocks, j += 16)
        if (unsigned m = Sse2::bits(parts::is<Sse2>(Sse2::load(p + j), '\n')))
            return j + static_cast<std::size_t>(std::countr_zero(m));
    // Continues from the first byte not yet compared, whether four blocks found nothing or fewer
    // than 16 bytes remained.
    return parts::newline_library(text, j);
}

__attribute__((target("avx2"))) inline std::uint32_t capital_bits(__m256i bytes) {
    // Signed compares: a byte above 'A' - 1 and below 'Z' + 1 is a capital. Bytes from 0x80 up are
    // negative and fail the first test.
    __m256i above = _mm256_cmpgt_epi8(bytes, _mm256_set1_epi8('A' - 1));
    __m256i below = _mm256_cmpgt_epi8(_mm256_set1_epi8('Z' + 1), bytes);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(above, below)));
}

__attribute__((target("avx2"))) inline std::uint32_t equal_bits(__m256i bytes, char c) {
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c))));
}

__attribute__((target("avx2"))) inline std::uint64_t equal_bits(const char* block, char c) {
    __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    // Bits 0 to 31 come from the first 32 bytes and bits 32 to 63 from the next 32, so bit k
    // stands for block[k]. All 64 bytes must lie inside the text.
    return static_cast<std::uint64_t>(equal_bits(high, c)) << 32 | equal_bits(low, c);
}

__attribute__((target("avx2"))) inline parts::BlockMasks block_masks(const char* block) {
    // Both halves are loaded once and give all three masks (newlines, capitals and spaces), each
    // with bit k for block[k].
    __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    auto join = [](std::uint32_t lo, std::uint32_t hi) {
        return static_cast<std::uint64_t>(hi) << 32 | lo;
    };
    return {join(equal_bits(low, '\n'), equal_bits(high, '\n')),
            join(capital_bits(low), capital_bits(high)),
            join(equal_bits(low, ' '), equal_bits(high, ' '))};
}

// The target attribute lets the AVX2 block_masks be built into the template's loop. This function,
// like the other AVX2 ones here, is reached only through the avx2 table, which fastest() and
// vector_scans() offer only when has_avx2() holds.
__attribute__((target("avx2,popcnt"))) std::size_t
date_line_blocks_avx2(std::string_view lines, std::size_t& at, std::int64_t& newlines) {
    return parts::date_line_blocks<block_masks>(lines, at, newlines);
}

// Built for any x86-64 processor: only the block step it is given uses AVX2.
std::size_t date_line_avx2(std::string_view lines, std::size_t from, std::int64_t& newlines) {
    return parts::date_line_by_blocks<date_line_blocks_avx2>(lines, from, newlines);
}

__attribute__((target("avx2,popcnt"))) std::size_t
separator_blocks_avx2(std::string_view lines, std::size_t& at, std::int64_t& skip) {
    // Passes the equal_bits overload that takes a 64-byte block pointer.
    return parts::separator_blocks<equal_bits>(lines, at, skip);
}

std::size_t separator_line_avx2(std::string_view lines, std::size_t from, std::int64_t& skip) {
    return parts::separator_line_by_blocks<separator_blocks_avx2>(lines, from, skip);
}

// The call-text scans, 16 bytes at a time with SSE2, as scan_parts.hpp
// writes them for every processor.

std::size_t designator_marks_sse2(std::string_view text, std::size_t from,
                                  std::span<std::size_t> found) {
    return parts::designator_marks_by_vectors<Sse2, parts::designator_marks_in_tail<Sse2>>(
        text, from, found);
}

std::size_t line_opening_sse2(std::string_view text, std::size_t from, std::string_view bytes) {
    return parts::line_opening_by_vectors<Sse2, parts::line_opening_library>(text, from, bytes);
}

template <std::size_t Count>
std::size_t words_sse2(std::string_view text, std::size_t from,
                       std::span<const std::string_view> words, std::span<WordPlace> found,
                       bool after_newline) {
    // Starts with no places found, at index 0 of `found`.
    return parts::words_by_vectors(text, from, parts::Letters<Sse2, Count>(words), found, 0,
                                   after_newline);
}

std::size_t words_either_case_sse2(std::string_view text, std::size_t from,
                                   std::span<const std::string_view> words,
                                   std::span<WordPlace> found) {
    // One instantiation for each number of words, 1 to 4, so each holds its letter vectors in a
    // fixed-size array; for_word_count picks among them.
    static constexpr parts::WordScan scans[] = {words_sse2<1>, words_sse2<2>, words_sse2<3>,
                                                words_sse2<4>};
    return parts::for_word_count(scans, text, from, words, found);
}

void lower_capitals_sse2(std::string_view text, char* out) {
    parts::lower_capitals_by_vectors<Sse2, parts::lower_capitals_plain>(text, out);
}

// The same scans with AVX2, 32 bytes at a time; the SSE2 ones finish each
// text. They are written out here rather than made of the pieces in
// scan_parts.hpp: those are built without AVX, and Clang refuses a call
// that passes an AVX2 vector from such code, inlined or not.

__attribute__((target("avx2"))) inline __m256i load32(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline __m256i is32(__m256i bytes, char c) {
    return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
}
__attribute__((target("avx2"))) inline __m256i in_range32(__m256i bytes, char low, char span) {
    // The byte minus `low` wraps as unsigned, so bytes below `low` become large. The minimum with
    // `span` equals the offset only when the offset is at most `span`. With '1' and 3, the bytes
    // '1' to '4' pass, while '0' (offset 255) and '5' (offset 4) fail.
    __m256i offset = _mm256_sub_epi8(bytes, _mm256_set1_epi8(low));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(offset, _mm256_set1_epi8(span)), offset);
}
__attribute__((target("avx2"))) inline unsigned bits32(__m256i m) {
    return static_cast<unsigned>(_mm256_movemask_epi8(m));
}

// Bit k: the facing mark of a picture designator stands at p + k. Reads
// p - 2 to p + 31.
__attribute__((target("avx2"))) inline unsigned designator_marks32(const char* p) {
    // Three loads of the same bytes, shifted by one: the mark at p + k, a B or G at p + k - 1, and
    // a digit '1' to '4' at p + k - 2. The text "3G>" at offsets 40 to 42, with p at offset 32,
    // sets bit 10.
    __m256i mark = load32(p);
    __m256i letter = load32(p - 1);
    __m256i facing = _mm256_or_si256(_mm256_or_si256(is32(mark, '^'), is32(mark, 'V')),
                                     _mm256_or_si256(is32(mark, '<'), is32(mark, '>')));
    __m256i boy_or_girl = _mm256_or_si256(is32(letter, 'B'), is32(letter, 'G'));
    return bits32(
        _mm256_and_si256(facing, _mm256_and_si256(boy_or_girl, in_range32(load32(p - 2), '1', 3))));
}

__attribute__((target("avx2"))) std::size_t
designator_marks_avx2(std::string_view text, std::size_t from, std::span<std::size_t> found) {
    std::size_t count = 0;
    // Starts at offset 2 or later, so the load of p - 2 never reads before the text.
    std::size_t at = std::max<std::size_t>(from, 2);
    // Takes only whole 32-byte blocks, and only while `found` has room; put_places takes each
    // block's bits with `at` as their base.
    for (; at + 32 <= text.size() && count < found.size(); at += 32)
        count = parts::put_places(designator_marks32(text.data() + at), at, found, count);
    // A full `found` ends the scan. Otherwise SSE2 scans on from the first block not taken, into
    // the part of `found` still free.
    if (count == found.size())
        return count;
    return count + designator_marks_sse2(text, at, found.subspan(count));
}

__attribute__((target("avx2"))) std::size_t
line_opening_avx2(std::string_view text, std::size_t from, std::string_view bytes) {
    if (bytes.empty())
        return none;
    const char* p = text.data();
    const __m256i first = _mm256_set1_epi8(bytes[0]);
    // With fewer than three bytes the last one is repeated, so "#" compares '#' three times and
    // "ab" compares a, b, b. Bytes past the third are never looked at.
    const __m256i second = _mm256_set1_epi8(bytes[std::min<std::size_t>(1, bytes.size() - 1)]);
    const __m256i third = _mm256_set1_epi8(bytes[std::min<std::size_t>(2, bytes.size() - 1)]);
    std::size_t at = from;
    // Each step reads from at to at + 32, one byte past its 32, since the byte after each newline
    // is compared; hence 33 bytes must remain.
    for (; at + 33 <= text.size(); at += 32) {
        __m256i next = load32(p + at + 1);
        __m256i opens = _mm256_or_si256(
            _mm256_cmpeq_epi8(next, first),
            _mm256_or_si256(_mm256_cmpeq_epi8(next, second), _mm256_cmpeq_epi8(next, third)));
        // Bit k marks a newline at at + k followed by one of the bytes. The offset returned is the
        // newline's, not that of the byte after it.
        if (unsigned found = bits32(_mm256_and_si256(is32(load32(p + at), '\n'), opens)))
            return at + static_cast<std::size_t>(std::countr_zero(found));
    }
    // The bytes left, fewer than 33, go to the SSE2 scan from `at`.
    return line_opening_sse2(text, at, bytes);
}

// For each word, its first four bytes, each repeated across all 32 lanes.
template <std::size_t Count> struct Letters32 { __m256i of[Count][4]; };

// Bit k: one of the words stands at p + k in one case throughout, as
// folded_words finds it. Reads p to p + 34.
template <std::size_t Count>
__attribute__((target("avx2"))) inline unsigned folded_words32(const char* p,
                                                               const Letters32<Count>& letters) {
    // An OR with 0x20 turns ASCII capitals into small letters and leaves small letters as they
    // are, so the folded text is compared with the letters as the caller gave them.
    const __m256i fold = _mm256_set1_epi8(0x20);
    __m256i bytes[4], folded[4];
    for (std::size_t k = 0; k < 4; ++k) {
        bytes[k] = load32(p + k);
        folded[k] = _mm256_or_si256(bytes[k], fold);
    }
    __m256i any = _mm256_setzero_si256();
    for (std::size_t w = 0; w < Count; ++w)
        any = _mm256_or_si256(
            any,
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(folded[0], letters.of[w][0]),
                                              _mm256_cmpeq_epi8(folded[1], letters.of[w][1])),
                             _mm256_and_si256(_mm256_cmpeq_epi8(folded[2], letters.of[w][2]),
                                              _mm256_cmpeq_epi8(folded[3], letters.of[w][3]))));
    // Bit 0x20 is the same in all four bytes only when the XORs with the first byte clear it.
    // "then" and "THEN" pass; "Then" fails, since T lacks the bit and h has it.
    __m256i cases = _mm256_or_si256(_mm256_xor_si256(bytes[0], bytes[1]),
                                    _mm256_or_si256(_mm256_xor_si256(bytes[0], bytes[2]),
                                                    _mm256_xor_si256(bytes[0], bytes[3])));
    __m256i one_case = _mm256_cmpeq_epi8(_mm256_and_si256(cases, fold), _mm256_setzero_si256());
    return bits32(_mm256_and_si256(any, one_case));
}

template <std::size_t Count>
__attribute__((target("avx2,bmi,popcnt"))) std::size_t
words_avx2(std::string_view text, std::size_t from, std::span<const std::string_view> words,
           std::span<WordPlace> found, bool after_newline) {
    Letters32<Count> letters;
    // Reads bytes 0 to 3 of each of the first Count words, so `words` must hold at least Count
    // words of at least four bytes each.
    for (std::size_t w = 0; w < Count; ++w)
        for (std::size_t k = 0; k < 4; ++k)
            letters.of[w][k] = _mm256_set1_epi8(words[w][k]);
    std::size_t count = 0;
    std::size_t at = from;
    // 64 bytes a step: most steps find a word or none.
    for (; at + 67 <= text.size() && count < found.size(); at += 64) {
        const char* block = text.data() + at;
        auto both_halves = [](unsigned low, unsigned high) {
            return std::uint64_t{high} << 32 | low;
        };
        // Bits 0 to 31 stand for offsets at to at + 31, and bits 32 to 63 for the next 32; the
        // newline mask covers the same 64 bytes.
        std::uint64_t hits =
            both_halves(folded_words32(block, letters), folded_words32(block + 32, letters));
        std::uint64_t newlines =
            both_halves(bits32(is32(load32(block), '\n')), bits32(is32(load32(block + 32), '\n')));
        count = parts::put_words(hits, newlines, at, found, count, after_newline);
    }
    if (count == found.size())
        return count;
    // The SSE2 scan takes over at the first offset not yet covered, filling the part of `found`
    // still free.
    return count + words_sse2<Count>(text, at, words, found.subspan(count), after_newline);
}

std::size_t words_either_case_avx2(std::string_view text, std::size_t from,
                                   std::span<const std::string_view> words,
                                   std::span<WordPlace> found) {
    static constexpr parts::WordScan scans[] = {words_avx2<1>, words_avx2<2>, words_avx2<3>,
                                                words_avx2<4>};
    return parts::for_word_count(scans, text, from, words, found);
}

__attribute__((target("avx2"))) void lower_capitals_avx2(std::string_view text, char* out) {
    const char* p = text.data();
    std::size_t i = 0;
    for (; i + 32 <= text.size(); i += 32) {
        __m256i bytes = load32(p + i);
        // Adds 32 ('a' - 'A') only where a byte is 'A' to 'Z'. Every other byte is stored
        // unchanged, so `out` must have room for text.size() bytes.
        __m256i capital = in_range32(bytes, 'A', 'Z' - 'A');
        bytes = _mm256_add_epi8(bytes, _mm256_and_si256(capital, _mm256_set1_epi8('a' - 'A')));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
    }
    // The last 0 to 31 bytes go through SSE2; an empty rest is passed too.
    lower_capitals_sse2(text.substr(i), out + i);
}

// Declared here and defined after the tables, so that the tables can name them.
std::size_t newlines_sse2(std::string_view text, std::size_t from, std::span<std::size_t> found);
std::size_t newlines_avx2(std::string_view text, std::size_t from, std::span<std::size_t> found);
std::size_t long_line_sse2(std::string_view lines, std::size_t from, std::size_t longest);
std::size_t long_line_avx2(std::string_view lines, std::size_t from, std::size_t longest);

} // namespace

// Without AVX2, date and separator lines are found by the library-based scans.
constexpr Scans sse2 = {"sse2",
                        newline_sse2,
                        parts::date_line_library,
                        parts::separator_line_library,
                        newlines_sse2,
                        long_line_sse2,
                        designator_marks_sse2,
                        line_opening_sse2,
                        words_either_case_sse2,
                        lower_capitals_sse2};
// Uses the SSE2 newline scan, as the sse2 table does.
constexpr Scans avx2 = {"avx2",
                        newline_sse2,
                        date_line_avx2,
                        separator_line_avx2,
                        newlines_avx2,
                        long_line_avx2,
                        designator_marks_avx2,
                        line_opening_avx2,
                        words_either_case_avx2,
                        lower_capitals_avx2};

const Scans& fastest() {
    // has_avx2() keeps its answer, so after the first call each choice costs one test.
    return has_avx2() ? avx2 : sse2;
}

std::span<const Scans* const> parts::vector_scans() {
    static constexpr const Scans* with_avx2[] = {&sse2, &avx2};
    // Both tables share one array; a length of 1 leaves out avx2 on a processor without it, so its
    // scans are never offered there.
    return {with_avx2, has_avx2() ? 2u : 1u};
}

// Line ends and line lengths, 64 bytes a step: a step makes one bit a byte
// for the newlines among its bytes, with four SSE2 compares or two AVX2
// ones, and the rest is the same for both.

namespace {

inline std::uint64_t newline_bits_sse2(const char* block) {
    // Four 16-byte compares give the 64 bits of a step.
    return parts::equal_bits<Sse2>(block, '\n');
}

__attribute__((target("avx2"))) inline std::uint64_t newline_bits_avx2(const char* block) {
    // The 64-byte overload above: two 32-byte compares.
    return equal_bits(block, '\n');
}

std::size_t newlines_sse2(std::string_view text, std::size_t from, std::span<std::size_t> found) {
    return parts::newlines_in_steps<newline_bits_sse2>(text, from, found);
}

__attribute__((target("avx2"))) std::size_t newlines_avx2(std::string_view text, std::size_t from,
                                                          std::span<std::size_t> found) {
    // The target attribute lets newline_bits_avx2 be built into the steps, as the SSE2 version
    // above does with its own bits.
    return parts::newlines_in_steps<newline_bits_avx2>(text, from, found);
}

std::size_t long_line_sse2(std::string_view lines, std::size_t from, std::size_t longest) {
    return parts::long_line_in_steps<newline_bits_sse2>(lines, from, longest);
}

__attribute__((target("avx2"))) std::size_t long_line_avx2(std::string_view lines, std::size_t from,
                                                           std::size_t longest) {
    return parts::long_line_in_steps<newline_bits_avx2>(lines, from, longest);
}

} // namespace

} // namespace seq::scan
