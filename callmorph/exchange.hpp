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
    };

  private:
    void find_key_words(std::string_view text);
    void exchange_key_words(char* text, std::size_t size);
    std::uint32_t steps_for_key_words(std::string_view text);
    bool changes_around(std::string_view text, std::size_t index) const;

    std::vector<KeyWord> key_words_;
    std::string copy_;
};

} // namespace callmorph
