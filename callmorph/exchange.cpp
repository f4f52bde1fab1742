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
#include "exchange_steps.hpp"
#include "scan.hpp"

namespace callmorph {

namespace {

using namespace exchange_steps;

// The steps that can change a key word now.
std::uint32_t steps_of(const Exchange::KeyWord& word) {
    return steps_of_key[static_cast<std::size_t>(std::countr_zero(word.key))] & word.steps_around;
}

// Exchanges the key words of a line, the text's at `places`, in `out`, a
// copy of the text, when none of them changes another: they stand apart,
// no other key word could come to overlap one, and no step would change
// two of them. At a step the general way changes the first key word that
// the step fits; when no two words take the same step, each takes the
// course it would take alone. False, leaving `out` as it was, otherwise.
bool exchange_apart(std::string_view text, std::span<const std::size_t> places, char* out) {
    std::uint32_t taken = 0;
    for (std::size_t k = 0; k < places.size(); ++k) {
        std::size_t start = places[k];
        Surroundings around = surroundings_of(text, start);
        const Course& course = courses[key_index(text, start)][context_of(around)];
        if ((k > 0 && start < places[k - 1] + apart) || may_overlap(around) ||
            (course.steps & taken) != 0) {
            for (std::size_t done = 0; done < k; ++done)
                std::memcpy(out + places[done], text.data() + places[done], 4);
            return false;
        }
        taken |= course.steps;
        std::memcpy(out + start, key_spellings[course.becomes].first.data(), 4);
    }
    return true;
}

// Hands each place of a key word in the text to `visit`, from left to right.
template <class Visit> void each_place(std::string_view text, Visit visit) {
    std::array<seq::scan::WordPlace, 64> found;
    for (std::size_t from = 0;;) {
        std::size_t count = seq::scan::words_either_case(text, from, key_words_small, found);
        for (std::size_t k = 0; k < count; ++k)
            visit(found[k]);
        if (count < found.size())
            return;
        from = found.back().at + 1;
    }
}

} // namespace

// Every key word of a line of the text, from left to right.
void Exchange::find_key_words(std::string_view text, std::size_t line_start, std::size_t line_end) {
    key_words_.clear();
    each_place(text.substr(line_start, line_end - line_start), [&](seq::scan::WordPlace place) {
        std::size_t start = line_start + place.at;
        key_words_.push_back({start, key_bit(text, start)});
    });
}

// Notes the steps around each key word; returns those that can change one
// of them now.
std::uint32_t Exchange::steps_for_key_words(std::string_view text) {
    std::uint32_t to_try = 0;
    for (KeyWord& word : key_words_) {
        Surroundings around = surroundings_of(text, word.start);
        word.steps_around = steps_of_context[context_of(around)];
        word.may_overlap = may_overlap(around);
        to_try |= steps_of(word);
    }
    return to_try;
}

// True when exchanging the key word `index` may have changed another key
// word or the bytes around one, or made a new one: when another lies so
// close that the bytes around it take in the changed ones, or a key word
// could come to overlap the changed one. In call text neither happens.
bool Exchange::changes_around(std::size_t index) const {
    const KeyWord& changed = key_words_[index];
    return (index > 0 && key_words_[index - 1].start + 4 + reach_after > changed.start) ||
           (index + 1 < key_words_.size() &&
            key_words_[index + 1].start < changed.start + 4 + reach_before) ||
           changed.may_overlap;
}

// A step's pattern can only stand where its key word does, and only where
// the bytes around that word are the pattern's: each step looks at the key
// words it can change, and the leftmost one is the first occurrence. After
// a change, only the changed word can take new steps, unless another key
// word lies close by; then the key words of the line are all found again.
//
// The bytes around the key words are read in the whole text: past the
// ends of their line they never fit a pattern, as no pattern holds a line
// end. `line` tells where the line starts and ends in the text, which only
// a new search needs.
template <class Line> void Exchange::exchange_key_words(char* text, std::size_t size, Line line) {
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
            if (changes_around(index)) {
                auto [line_start, line_end] = line();
                find_key_words(view, line_start, line_end);
                to_try = steps_for_key_words(view) & later;
            } else {
                to_try |= steps_of(word) & later;
            }
            break;
        }
    }
}

void Exchange::apply(char* text, std::size_t size) {
    find_key_words({text, size}, 0, size);
    exchange_key_words(text, size, [size] { return std::pair{std::size_t{0}, size}; });
}

// The run is copied and each line that holds a key word is exchanged in
// the copy, which goes out whole: no line changes its length. The key words
// are found in the whole run and gathered line by line.
void Exchange::run(const Run& run, seq::Writer& out) {
    copy_.assign(run.lines);
    places_.clear();
    each_place(run.lines, [&](seq::scan::WordPlace place) {
        if (place.after_newline)
            exchange_line(run);
        places_.push_back(place.at);
    });
    exchange_line(run);
    out.put(copy_);
    run.put_rest(out, run.lines.size());
}

// Exchanges, in the copy of the run, the line that holds the key words
// gathered, and forgets them. In call text nearly every such line holds
// one key word or a few apart.
void Exchange::exchange_line(const Run& run) {
    if (!exchange_apart(run.lines, places_, copy_.data()))
        exchange_gathered(run);
    places_.clear();
}

// The general way, for the key words gathered.
void Exchange::exchange_gathered(const Run& run) {
    key_words_.clear();
    for (std::size_t place : places_)
        key_words_.push_back({place, key_bit(run.lines, place)});
    exchange_key_words(copy_.data(), copy_.size(), [&] {
        std::size_t start = seq::last_line_start(run.lines.substr(0, places_.front() + 1));
        std::size_t newline = seq::scan::next_newline(run.lines, places_.back());
        return std::pair{start, start + run.text_at(start, newline).size()};
    });
}

void switch_heads_sides(std::string& text) {
    Exchange exchange;
    exchange.apply(text.data(), text.size());
}

} // namespace callmorph
