// The heads and sides exchange: in every line the first word for the head
// couples and the first word for the side couples of each pair trade
// places, in capitals and in small letters, by way of a temporary word.

#include "exchange.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "callmorph.hpp"
#include "scan.hpp"

namespace callmorph {

namespace {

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

// What the scan looks for: the key words in small letters, which it finds
// in capitals too.
constexpr std::string_view key_words_small[] = {"head", "side", "tmps"};

// Four bytes as one number, to compare a key word at once.
constexpr std::uint32_t four_bytes(std::string_view word) {
    return std::bit_cast<std::uint32_t>(std::array<char, 4>{word[0], word[1], word[2], word[3]});
}

// The key word that starts at `start` of the text, as a bit, or 0.
unsigned key_word_at(std::string_view text, std::size_t start) {
    if (start + 4 > text.size())
        return 0;
    std::uint32_t four;
    std::memcpy(&four, text.data() + start, 4);
    // At most one spelling matches; all are tried, which costs no branch.
    unsigned key = 0;
    for (auto [word, bit] : key_spellings)
        key |= four == four_bytes(word) ? bit : 0;
    return key;
}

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
constexpr std::array<std::uint32_t, 6> steps_of_key = [] {
    std::array<std::uint32_t, 6> masks{};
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

// For each byte, those whose bytes after the key word begin with it.
constexpr std::array<std::uint32_t, 256> arounds_after = [] {
    std::array<std::uint32_t, 256> masks{};
    for (std::size_t k = 0; k < arounds.second; ++k)
        masks[static_cast<unsigned char>(arounds.first[k].after[0])] |= 1u << k;
    return masks;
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

// True when `bytes` stand at `at` of the text. The texts are a few bytes
// long: a plain loop beats a library call.
bool same_bytes(std::string_view text, std::size_t at, std::string_view bytes) {
    if (at + bytes.size() > text.size())
        return false;
    for (std::size_t k = 0; k < bytes.size(); ++k)
        if (text[at + k] != bytes[k])
            return false;
    return true;
}

// The steps whose patterns have the bytes that stand around the key word at
// `start`, whatever key it is.
std::uint32_t steps_around(std::string_view text, std::size_t start) {
    if (start + 4 >= text.size())
        return 0;
    std::uint32_t steps = 0;
    for (std::uint32_t candidates = arounds_after[static_cast<unsigned char>(text[start + 4])];
         candidates != 0; candidates &= candidates - 1) {
        const Around& around =
            arounds.first[static_cast<std::size_t>(std::countr_zero(candidates))];
        if (start >= around.before.size() &&
            same_bytes(text, start - around.before.size(), around.before) &&
            same_bytes(text, start + 4, around.after))
            steps |= around.steps;
    }
    return steps;
}

// The steps that can change a key word now.
std::uint32_t steps_of(const Exchange::KeyWord& word) {
    return steps_of_key[static_cast<std::size_t>(std::countr_zero(word.key))] & word.steps_around;
}

// Whether a key word can start `distance` bytes after another one and
// overlap it: some two spellings agree on the bytes they share.
constexpr bool can_overlap(int distance) {
    for (auto [a, bit_a] : key_spellings) {
        for (auto [b, bit_b] : key_spellings) {
            bool agree = true;
            for (int k = 0; k < 4; ++k)
                if (k - distance >= 0 && k - distance < 4 &&
                    a[static_cast<std::size_t>(k)] != b[static_cast<std::size_t>(k - distance)])
                    agree = false;
            if (agree)
                return true;
        }
    }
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

} // namespace

// Every key word of the text, from left to right.
void Exchange::find_key_words(std::string_view text) {
    key_words_.clear();
    auto starts = seq::scan::words_either_case_of(text, key_words_small);
    for (std::size_t at = starts.next(0); at != seq::scan::none; at = starts.next(at + 1))
        key_words_.push_back({at, key_word_at(text, at)});
}

// Notes the steps around each key word; returns those that can change one
// of them now.
std::uint32_t Exchange::steps_for_key_words(std::string_view text) {
    std::uint32_t to_try = 0;
    for (KeyWord& word : key_words_) {
        word.steps_around = steps_around(text, word.start);
        to_try |= steps_of(word);
    }
    return to_try;
}

// True when exchanging the key word `index` may have changed another key
// word or the bytes around one, or made a new one: when another lies so
// close that the bytes around it take in the changed ones, or a key word
// now overlaps the changed one. In call text neither happens.
bool Exchange::changes_around(std::string_view text, std::size_t index) const {
    std::size_t changed = key_words_[index].start;
    if (index > 0 && key_words_[index - 1].start + 4 + reach_after > changed)
        return true;
    if (index + 1 < key_words_.size() && key_words_[index + 1].start < changed + 4 + reach_before)
        return true;
    for (std::size_t k = 0; k < overlap_distances.second; ++k) {
        int distance = overlap_distances.first[k];
        if ((distance > 0 || changed >= static_cast<std::size_t>(-distance)) &&
            key_word_at(text, changed + static_cast<std::size_t>(distance)) != 0)
            return true;
    }
    return false;
}

void Exchange::apply(char* text, std::size_t size) {
    find_key_words(std::string_view(text, size));
    exchange_key_words(text, size);
}

// A step's pattern can only stand where its key word does, and only where
// the bytes around that word are the pattern's: each step looks at the key
// words it can change, and the leftmost one is the first occurrence. After
// a change, only the changed word can take new steps, unless another key
// word lies close by; then the key words are all found again.
void Exchange::exchange_key_words(char* text, std::size_t size) {
    std::string_view view(text, size);
    std::uint32_t to_try = steps_for_key_words(view);
    while (to_try != 0) {
        auto number = static_cast<unsigned>(std::countr_zero(to_try));
        to_try &= to_try - 1;
        const std::uint32_t later = ~((2u << number) - 1);
        for (std::size_t index = 0; index < key_words_.size(); ++index) {
            KeyWord& word = key_words_[index];
            if ((steps_of(word) >> number & 1u) == 0)
                continue;
            const Step& step = steps[number];
            std::memcpy(text + word.start, step.replacement.data() + step.offset, 4);
            word.key = step.new_key;
            if (changes_around(view, index)) {
                find_key_words(view);
                to_try = steps_for_key_words(view) & later;
            } else {
                to_try |= steps_of(word) & later;
            }
            break;
        }
    }
}

// The run is copied and each line that holds a key word is exchanged in
// the copy, which goes out whole: no line changes its length. The key words
// are found in the whole run, and those of a line handed to the exchange.
void Exchange::run(const Run& run, seq::Writer& out) {
    std::string_view lines = run.lines;
    copy_.assign(lines);
    auto starts = seq::scan::words_either_case_of(lines, key_words_small);
    std::size_t key = starts.next(0);
    while (key != seq::scan::none) {
        std::size_t start = lines.rfind('\n', key);
        start = start == std::string_view::npos ? 0 : start + 1;
        std::string_view text = run.text_at(start, seq::scan::next_newline(lines, key));
        // No key word holds a byte of a line end.
        std::size_t end = start + text.size();
        key_words_.clear();
        for (; key < end; key = starts.next(key + 1))
            key_words_.push_back({key - start, key_word_at(lines, key)});
        exchange_key_words(copy_.data() + start, text.size());
    }
    out.put(copy_);
    run.put_rest(out, lines.size());
}

void switch_heads_sides(std::string& text) {
    Exchange exchange;
    exchange.apply(text.data(), text.size());
}

} // namespace callmorph
