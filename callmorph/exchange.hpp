#pragma once
// The heads and sides exchange ("switchhs").

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "line_loop.hpp"
#include "writer.hpp"

namespace callmorph {

// Runs the exchange on lines, reusing its memory from line to line: it
// grows with the longest line, never with the input.
class Exchange {
  public:
    // Exchanges the words of a text in place; its length never changes.
    void apply(char* text, std::size_t size);

    // "switchhs" over a whole run.
    void run(const Run& run, seq::Writer& out);

    // A key word of the text: one of HEAD, SIDE and TMPS, in capitals or
    // in small letters throughout. Every pattern of the exchange holds one.
    struct KeyWord {
        std::size_t start;              // the position of its first byte
        unsigned key;                   // which of the six it is, as a bit
        std::uint32_t steps_around = 0; // the steps whose patterns fit around it
        bool may_overlap = false;       // whether another could come to overlap it
    };

  private:
    void find_key_words(std::string_view text, std::size_t line_start, std::size_t line_end);
    void exchange_line(const Run& run);
    void exchange_gathered(const Run& run);
    template <class Line> void exchange_key_words(char* text, std::size_t size, Line line);
    std::uint32_t steps_for_key_words(std::string_view text);
    bool changes_around(std::size_t index) const;

    std::vector<KeyWord> key_words_;
    // The places in a run of the key words of the line being gathered.
    std::vector<std::size_t> places_;
    std::string copy_;
};

} // namespace callmorph
