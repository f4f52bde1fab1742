#pragma once
// What the steps of the line loop share: a run of lines as the reader hands
// it out, and the test for an empty line.

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "line.hpp"
#include "writer.hpp"

namespace callmorph {

// A run of whole lines: everything the reader holds up to its last line
// end, or one last line without an end.
struct Run {
    std::string_view lines;
    // True when the first line of the run is the first of the input, where
    // a byte-order mark may stand.
    bool opens_input = false;
    // The end that a last line without one goes out with: the end of the
    // line before it, or a newline.
    std::string_view missing_end = seq::newline;

    // The text of the line that starts at `start` and whose newline is at
    // `newline` (npos for a last line without one).
    std::string_view text_at(std::size_t start, std::size_t newline) const {
        std::size_t end = std::min(newline, lines.size());
        if (end < lines.size() && end > start && lines[end - 1] == seq::cr_newline.front())
            --end;
        return {lines.data() + start, end - start};
    }

    // Writes the bytes from `from` to `to` of the run, when there are any.
    void put(seq::Writer& out, std::size_t from, std::size_t to) const {
        if (to > from)
            out.put({lines.data() + from, to - from});
    }

    // Writes the lines from `from` to the end of the run, a last line
    // without an end with the end it goes out with.
    void put_rest(seq::Writer& out, std::size_t from) const {
        out.put(lines.substr(from));
        if (seq::end_of(lines).empty())
            out.put(missing_end);
    }
};

// True for the text of an empty line. A byte-order mark before an empty
// first line of the input leaves it empty.
inline bool is_empty_text(std::string_view text, bool first_of_input) {
    return (first_of_input ? seq::past_byte_order_mark(text) : text).empty();
}

} // namespace callmorph
