#pragma once
// The first line of an input, which the counting and copying passes look at
// on their own.

#include <string_view>

#include "line.hpp"
#include "sequence.hpp"

namespace rangepick {

// The first line of a run of lines that starts at a line start.
inline std::string_view first_line_of(std::string_view lines) {
    return lines.substr(0, seq::next_line_start(lines, 0));
}

// True for the first line of an input that is a separator line only past a
// byte-order mark. The separator scans find form feeds at line starts, so
// such a line is counted, routed and numbered by hand.
inline bool is_marked_separator_line(std::string_view first_line) {
    return first_line.starts_with(seq::byte_order_mark) &&
           seq::is_separator_line(seq::past_byte_order_mark(first_line));
}

} // namespace rangepick
