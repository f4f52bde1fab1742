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
    for (auto [word, bit] : key_spellings)
        if (four == four_bytes(word))
            return bit;
    return 0;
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

    // True when the step's pattern stands around the key word at `key`,
    // which is its own: only the bytes before and after it are compared.
    bool matches_around(std::string_view text, std::size_t key) const {
        if (key < before.size() || key + 4 + after.size() > text.size())
            return false;
        // Most tries fail at the byte after the key word.
        if (text[key + 4] != after[0])
            return false;
        for (std::size_t k = 1; k < after.size(); ++k)
            if (text[key + 4 + k] != after[k])
                return false;
        for (std::size_t k = 0; k < before.size(); ++k)
            if (text[key - before.size() + k] != before[k])
                return false;
        return true;
    }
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
static_assert(std::ranges::all_of(steps, [](const Step& step) { return !step.after.empty(); }));

unsigned keys_of(const std::vector<Exchange::KeyWord>& key_words) {
    unsigned keys = 0;
    for (const Exchange::KeyWord& word : key_words)
        keys |= word.key;
    return keys;
}

// The steps of each key word, one bit a step in the order of the table.
constexpr std::array<std::uint32_t, 6> steps_of_key = [] {
    std::array<std::uint32_t, 6> masks{};
    for (std::size_t k = 0; k < std::size(steps); ++k)
        masks[static_cast<std::size_t>(std::countr_zero(steps[k].key))] |= 1u << k;
    return masks;
}();
static_assert(std::size(steps) <= 32);

// The steps that may find their pattern in a text whose key words have
// the bits `keys`.
constexpr std::uint32_t steps_for(unsigned keys) {
    std::uint32_t mask = 0;
    for (; keys != 0; keys &= keys - 1)
        mask |= steps_of_key[static_cast<std::size_t>(std::countr_zero(keys))];
    return mask;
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

// After the four bytes of the key word `index` were replaced by a key word
// `key`, finds again the key words that overlap them: in call text there
// are none but the word itself, which is then all there is to update.
void Exchange::refresh_key_words(std::string_view text, std::size_t index, unsigned key) {
    std::size_t changed = key_words_[index].start;
    key_words_[index].key = key;
    std::size_t first = changed >= 3 ? changed - 3 : 0;
    std::size_t last = std::min(changed + 4, text.size()); // one past the last start that overlaps
    bool overlaps = (index > 0 && key_words_[index - 1].start >= first) ||
                    (index + 1 < key_words_.size() && key_words_[index + 1].start < last);
    for (std::size_t k = 0; k < overlap_distances.second && !overlaps; ++k) {
        int distance = overlap_distances.first[k];
        overlaps = (distance > 0 || changed >= static_cast<std::size_t>(-distance)) &&
                   key_word_at(text, changed + static_cast<std::size_t>(distance)) != 0;
    }
    if (overlaps)
        find_overlapping_key_words(text, first, last);
}

// Finds again the key words that start from `first` to before `last`.
void Exchange::find_overlapping_key_words(std::string_view text, std::size_t first,
                                          std::size_t last) {
    std::array<KeyWord, 7> found;
    std::size_t count = 0;
    for (std::size_t start = first; start < last; ++start)
        if (unsigned key = key_word_at(text, start))
            found[count++] = {start, key};
    auto starts_before = [](const KeyWord& word, std::size_t at) { return word.start < at; };
    auto low = std::lower_bound(key_words_.begin(), key_words_.end(), first, starts_before);
    auto high = std::lower_bound(low, key_words_.end(), last, starts_before);
    low = key_words_.erase(low, high);
    key_words_.insert(low, found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count));
}

void Exchange::apply(char* text, std::size_t size) {
    find_key_words(std::string_view(text, size));
    exchange_key_words(text, size);
}

// A step's pattern can only stand where its key word does, at the key's
// offset, so each step looks there instead of searching the whole text; the
// leftmost such place that matches is the first occurrence.
void Exchange::exchange_key_words(char* text, std::size_t size) {
    std::string_view view(text, size);
    std::uint32_t to_try = steps_for(keys_of(key_words_));
    while (to_try != 0) {
        auto number = static_cast<unsigned>(std::countr_zero(to_try));
        const Step& step = steps[number];
        to_try &= to_try - 1;
        for (std::size_t index = 0; index < key_words_.size(); ++index) {
            std::size_t key = key_words_[index].start;
            if (key_words_[index].key != step.key || !step.matches_around(view, key))
                continue;
            std::memcpy(text + key, step.replacement.data() + step.offset, 4);
            refresh_key_words(view, index, step.new_key);
            // The steps after this one, for the key words there are now.
            to_try = steps_for(keys_of(key_words_)) & ~((2u << number) - 1);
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
