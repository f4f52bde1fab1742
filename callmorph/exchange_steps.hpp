#pragma once
// The steps of the heads and sides exchange, and what follows from them at
// compile time: the key words the steps turn on, the bytes around those
// words that each step asks for, tests of those bytes as numbers, and the
// course that a key word alone takes through the steps. Checked when it is
// built: a change to the table that breaks an assumption of the exchange
// does not compile.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace callmorph::exchange_steps {

// The six key words and their bits. Each pattern of the exchange holds
// exactly one of them.
enum : unsigned {
    key_HEAD = 1,
    key_head = 2,
    key_SIDE = 4,
    key_side = 8,
    key_TMPS = 16,
    key_tmps = 32,
};

constexpr std::pair<std::string_view, unsigned> key_spellings[] = {
    {"HEAD", key_HEAD}, {"head", key_head}, {"SIDE", key_SIDE},
    {"side", key_side}, {"TMPS", key_TMPS}, {"tmps", key_tmps},
};

// A key word is known by its bit or by the number of that bit, which is
// where its spelling stands in the table.
static_assert([] {
    for (std::size_t k = 0; k < std::size(key_spellings); ++k)
        if (key_spellings[k].second != 1u << k)
            return false;
    return true;
}());

// What the scan looks for: the key words in small letters, which it finds
// in capitals too.
constexpr std::string_view key_words_small[] = {"head", "side", "tmps"};

constexpr unsigned key_of(std::string_view pattern) {
    unsigned keys = 0;
    for (auto [word, bit] : key_spellings)
        if (pattern.find(word) != std::string_view::npos)
            keys |= bit;
    return keys;
}

// Where the key word of a pattern stands in it.
constexpr std::size_t key_offset(std::string_view pattern) {
    for (auto [word, bit] : key_spellings)
        if (std::size_t at = pattern.find(word); at != std::string_view::npos)
            return at;
    return 0;
}

struct Step {
    std::string_view pattern;
    std::string_view replacement;
    unsigned key = key_of(pattern);
    std::size_t offset = key_offset(pattern);
    // The key word that the replacement puts where the pattern's stood.
    unsigned new_key = key_of(replacement);

    // The pattern's bytes before and after its key word.
    std::string_view before = pattern.substr(0, offset);
    std::string_view after = pattern.substr(offset + 4);
};

// Each head word goes through a temporary word, so that the first head word
// and the first side word of a line can trade places. The order matters:
// each step changes the first occurrence of its pattern in the line as the
// steps before it left it.
constexpr Step steps[] = {
    {"HEADS", "TMPSS"},         {"heads", "tmpss"},         {"SIDES", "HEADS"},
    {"sides", "heads"},         {"TMPSS", "SIDES"},         {"tmpss", "sides"},
    {"HEAD BOY", "TMPS BOY"},   {"head boy", "tmps boy"},   {"SIDE BOY", "HEAD BOY"},
    {"side boy", "head boy"},   {"TMPS BOY", "SIDE BOY"},   {"tmps boy", "side boy"},
    {"HEAD GIRL", "TMPS GIRL"}, {"head girl", "tmps girl"}, {"SIDE GIRL", "HEAD GIRL"},
    {"side girl", "head girl"}, {"TMPS GIRL", "SIDE GIRL"}, {"tmps girl", "side girl"},
    {"HEADLINER", "TMPSLINER"}, {"headliner", "tmpsliner"}, {"SIDELINER", "HEADLINER"},
    {"sideliner", "headliner"}, {"TMPSLINER", "SIDELINER"}, {"tmpsliner", "sideliner"},
    {"outheads", "outsides"},
};

// Every occurrence of a pattern is found where its key word stands, and a
// replacement differs from its pattern in the key word alone.
constexpr bool one_key_each = [] {
    for (const Step& step : steps) {
        if (!std::has_single_bit(step.key) || step.pattern.size() != step.replacement.size())
            return false;
        std::size_t offset = step.offset;
        if (step.pattern.substr(0, offset) != step.replacement.substr(0, offset) ||
            step.pattern.substr(offset + 4) != step.replacement.substr(offset + 4))
            return false;
    }
    return true;
}();
static_assert(one_key_each);

// Every pattern has a byte after its key word.
static_assert(std::all_of(std::begin(steps), std::end(steps),
                          [](const Step& step) { return !step.after.empty(); }));

// The steps of each key word, one bit a step in the order of the table.
constexpr auto steps_of_key = [] {
    std::array<std::uint32_t, std::size(key_spellings)> masks{};
    for (std::size_t k = 0; k < std::size(steps); ++k)
        masks[static_cast<std::size_t>(std::countr_zero(steps[k].key))] |= 1u << k;
    return masks;
}();
static_assert(std::size(steps) < 32);

// A pattern is its key word and the bytes around it, which its replacement
// keeps. So which patterns can stand at a key word depends on which key it
// is and on the bytes around it, and exchanging the word changes only the
// key. The bytes around the key words of the patterns, each once:
struct Around {
    std::string_view before;
    std::string_view after;
    std::uint32_t steps = 0; // the steps whose patterns have them
};

constexpr auto arounds = [] {
    std::array<Around, std::size(steps)> all{};
    std::size_t count = 0;
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        std::size_t at = 0;
        while (at < count && (all[at].before != steps[k].before || all[at].after != steps[k].after))
            ++at;
        if (at == count)
            all[count++] = {steps[k].before, steps[k].after};
        all[at].steps |= 1u << k;
    }
    return std::pair{all, count};
}();

// How far the bytes around a key word reach before it and after it.
constexpr std::size_t reach_before = [] {
    std::size_t most = 0;
    for (const Step& step : steps)
        most = std::max(most, step.before.size());
    return most;
}();
constexpr std::size_t reach_after = [] {
    std::size_t most = 0;
    for (const Step& step : steps)
        most = std::max(most, step.after.size());
    return most;
}();

// Whether `word` can start `distance` bytes after another key word and
// overlap it: the two agree on the bytes they share.
constexpr bool overlaps_some_word(std::string_view word, int distance) {
    for (auto [other, bit] : key_spellings) {
        bool agree = true;
        for (int k = 0; k < 4; ++k)
            if (k - distance >= 0 && k - distance < 4 &&
                other[static_cast<std::size_t>(k)] != word[static_cast<std::size_t>(k - distance)])
                agree = false;
        if (agree)
            return true;
    }
    return false;
}

constexpr bool can_overlap(int distance) {
    for (auto [word, bit] : key_spellings)
        if (overlaps_some_word(word, distance))
            return true;
    return false;
}

// Those distances, from -3 to 3 but 0: the places around a changed key word
// where another may have come or gone.
constexpr auto overlap_distances = [] {
    std::array<int, 6> distances{};
    std::size_t count = 0;
    for (int distance = -3; distance <= 3; ++distance)
        if (distance != 0 && can_overlap(distance))
            distances[count++] = distance;
    return std::pair{distances, count};
}();

// The bytes around a key word as numbers, to compare several at once: the
// four before it and the eight after it, in the order of the text, with
// zeros past either end of it. No pattern holds a zero byte.
struct Surroundings {
    std::uint32_t before;
    std::uint64_t after;
};

static_assert(reach_before <= 4 && reach_after <= 8);

// Bytes are read around a key word past the ends of its line, and past the
// ends of the text as zeros: they never fit a pattern, as no pattern holds a
// zero byte or a line end.
static_assert(std::none_of(std::begin(steps), std::end(steps), [](const Step& step) {
    return step.pattern.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos;
}));

// The byte copies below are __builtin_bit_cast: every compiler of the suite
// has it, where a standard library may still lack std::bit_cast.

template <class Number> Number number_at(const char* bytes) {
    Number number;
    std::memcpy(&number, bytes, sizeof number);
    return number;
}

// The bytes around the key word at `start` of the text; near either end of
// it, byte by byte.
[[gnu::noinline]] inline Surroundings surroundings_near_an_end(std::string_view text,
                                                               std::size_t start) {
    std::array<char, sizeof(Surroundings::before)> before{};
    std::array<char, sizeof(Surroundings::after)> after{};
    for (std::size_t k = 1; k <= before.size() && k <= start; ++k)
        before[before.size() - k] = text[start - k];
    for (std::size_t k = 0; k < after.size() && start + 4 + k < text.size(); ++k)
        after[k] = text[start + 4 + k];
    return {__builtin_bit_cast(std::uint32_t, before), __builtin_bit_cast(std::uint64_t, after)};
}

inline Surroundings surroundings_of(std::string_view text, std::size_t start) {
    constexpr std::size_t before = sizeof(Surroundings::before);
    constexpr std::size_t after = sizeof(Surroundings::after);
    if (start < before || start + 4 + after > text.size())
        return surroundings_near_an_end(text, start);
    return {number_at<std::uint32_t>(text.data() + start - before),
            number_at<std::uint64_t>(text.data() + start + 4)};
}

// A test of the bytes around a key word: those under the masks must be the
// values. The masks cover bytes right before the word and right after it.
struct AroundTest {
    std::uint32_t before_mask = 0;
    std::uint32_t before_value = 0;
    std::uint64_t after_mask = 0;
    std::uint64_t after_value = 0;

    // Both halves at once, which costs no branch.
    bool fits(const Surroundings& around) const {
        return (std::uint64_t{(around.before & before_mask) ^ before_value} |
                ((around.after & after_mask) ^ after_value)) == 0;
    }
};

constexpr AroundTest around_test(std::string_view before, std::string_view after) {
    std::array<char, 4> before_mask{}, before_value{};
    std::array<char, 8> after_mask{}, after_value{};
    for (std::size_t k = 0; k < before.size(); ++k) {
        before_mask[before_mask.size() - before.size() + k] = '\xff';
        before_value[before_value.size() - before.size() + k] = before[k];
    }
    for (std::size_t k = 0; k < after.size(); ++k) {
        after_mask[k] = '\xff';
        after_value[k] = after[k];
    }
    return {__builtin_bit_cast(std::uint32_t, before_mask),
            __builtin_bit_cast(std::uint32_t, before_value),
            __builtin_bit_cast(std::uint64_t, after_mask),
            __builtin_bit_cast(std::uint64_t, after_value)};
}

// The bytes around the key words of the patterns, as tests.
constexpr auto around_tests = [] {
    std::array<AroundTest, arounds.first.size()> tests{};
    for (std::size_t k = 0; k < arounds.second; ++k)
        tests[k] = around_test(arounds.first[k].before, arounds.first[k].after);
    return tests;
}();

// The context of a key word: which of the bytes around the key words of the
// patterns stand around it, a bit each in the order of `arounds`.
static_assert(arounds.second <= 10);
constexpr std::size_t contexts = std::size_t{1} << arounds.second;

inline unsigned context_of(const Surroundings& around) {
    unsigned context = 0;
    for (std::size_t k = 0; k < arounds.second; ++k)
        context |= static_cast<unsigned>(around_tests[k].fits(around)) << k;
    return context;
}

// The steps whose patterns fit a context, whatever the key.
constexpr auto steps_of_context = [] {
    std::array<std::uint32_t, contexts> masks{};
    for (std::size_t context = 0; context < contexts; ++context)
        for (std::size_t k = 0; k < arounds.second; ++k)
            if (context >> k & 1u)
                masks[context] |= arounds.first[k].steps;
    return masks;
}();

// A key word that changes makes the others near it be found again when the
// bytes around them take in its own; those bytes reach as far as the bytes
// an overlapping key word would have outside it, so a word's overlap test
// stays true to the bytes around it until then.
static_assert(std::all_of(overlap_distances.first.begin(),
                          overlap_distances.first.begin() + overlap_distances.second, [](int d) {
                              return (d > 0 ? d : -d) <= static_cast<int>(reach_before) &&
                                     (d > 0 ? d : -d) <= static_cast<int>(reach_after);
                          }));

// The tests that find whether a key word could ever come to overlap one
// that changes: for each key word that can stand at each such distance from
// some other, a test of the bytes it would have outside the changing one.
constexpr auto overlap_tests = [] {
    std::array<AroundTest, overlap_distances.first.size() * std::size(key_spellings)> tests{};
    std::size_t count = 0;
    for (std::size_t d = 0; d < overlap_distances.second; ++d) {
        int distance = overlap_distances.first[d];
        auto shift = static_cast<std::size_t>(distance > 0 ? distance : -distance);
        for (auto [word, bit] : key_spellings) {
            if (!overlaps_some_word(word, distance))
                continue;
            if (distance > 0)
                tests[count++] = around_test("", word.substr(4 - shift));
            else
                tests[count++] = around_test(word.substr(0, shift), "");
        }
    }
    return std::pair{tests, count};
}();

inline bool may_overlap(const Surroundings& around) {
    bool overlap = false;
    for (std::size_t k = 0; k < overlap_tests.second; ++k)
        overlap |= overlap_tests.first[k].fits(around);
    return overlap;
}

// What a key word becomes when nothing else in its line is changed, by the
// index of its spelling and its context: the steps that fit around it
// change its key one after the other, and none changes the bytes around it.
// The steps it takes, and the index of the spelling it ends with.
struct Course {
    std::uint32_t steps = 0;
    std::uint8_t becomes = 0;
};

constexpr auto courses = [] {
    std::array<std::array<Course, contexts>, std::size(key_spellings)> all{};
    for (std::size_t key = 0; key < std::size(key_spellings); ++key) {
        for (std::size_t context = 0; context < contexts; ++context) {
            Course course;
            unsigned bit = key_spellings[key].second;
            for (std::size_t k = 0; k < std::size(steps); ++k) {
                if (steps[k].key == bit && (steps_of_context[context] >> k & 1u)) {
                    bit = steps[k].new_key;
                    course.steps |= 1u << k;
                }
            }
            course.becomes = static_cast<std::uint8_t>(std::countr_zero(bit));
            all[key][context] = course;
        }
    }
    return all;
}();

// How close two key words of a line may stand before the bytes around one
// take in the other.
constexpr std::size_t apart = 4 + std::max(reach_before, reach_after);

// The index of the spelling of a key word, by its first byte.
constexpr auto key_by_first_byte = [] {
    std::array<std::uint8_t, 256> keys{};
    for (std::size_t k = 0; k < std::size(key_spellings); ++k)
        keys[static_cast<unsigned char>(key_spellings[k].first[0])] = static_cast<std::uint8_t>(k);
    return keys;
}();
static_assert([] {
    for (auto [a, bit_a] : key_spellings)
        for (auto [b, bit_b] : key_spellings)
            if (bit_a != bit_b && a[0] == b[0])
                return false;
    return true;
}());

// The index of the spelling of the key word that the scan found at `start`
// of the text, and its bit.
inline std::size_t key_index(std::string_view text, std::size_t start) {
    return key_by_first_byte[static_cast<unsigned char>(text[start])];
}
inline unsigned key_bit(std::string_view text, std::size_t start) {
    return 1u << key_index(text, start);
}

} // namespace callmorph::exchange_steps
