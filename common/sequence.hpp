#pragma once
// The shape of a sequence file, and the way the suite reads numbers.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "line.hpp"

namespace seq {

// A separator line begins with a form feed; nothing after it matters.
inline bool is_separator_line(std::string_view line) {
    return !line.empty() && line[0] == '\f';
}

// In a run of whole lines that starts at a line start, the offset of the
// first separator line at or after `from`, or npos (a scan of scan.hpp).
std::size_t find_separator_line(std::string_view lines, std::size_t from = 0);

// As above, but the separator line that comes after `skip` others (none
// when `skip` is 0 or less): `skip` is lowered by every separator line passed
// over, so with npos it tells how many there were short. A program that
// needs only the n-th separator line is spared a call per sequence.
std::size_t find_separator_line(std::string_view lines, std::size_t from, std::int64_t& skip);

// The number of separator lines in a run of whole lines.
inline std::int64_t count_separator_lines(std::string_view lines) {
    std::int64_t skip = INT64_MAX;
    find_separator_line(lines, 0, skip);
    return INT64_MAX - skip;
}

// A date line begins with a weekday, three letters and a space, in exactly
// this spelling. Shorter lines never match. The four bytes are compared as
// one word against each weekday; the scans call this at every candidate, so
// it is inline.
inline bool is_date_line(std::string_view line) {
    static constexpr char weekdays[] = "Mon Tue Wed Thu Fri Sat Sun ";
    if (line.size() < 4)
        return false;
    std::uint32_t head;
    std::memcpy(&head, line.data(), 4);
    bool found = false;
    for (std::size_t day = 0; day < 7; ++day) {
        std::uint32_t weekday;
        std::memcpy(&weekday, weekdays + 4 * day, 4);
        found |= head == weekday;
    }
    return found;
}

// In a run of whole lines, the offset of the first date line that starts at
// or after `from` (itself a line start), or npos. Adds to `newlines` the
// newlines passed before it (all of them when there is none).
std::size_t find_date_line(std::string_view lines, std::size_t from, std::int64_t& newlines);

// True for the white space the number rule skips: space, tab, newline,
// vertical tab, form feed and carriage return.
inline bool is_number_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The leading number of a text: white space skipped, an optional sign, then
// decimal digits up to the first other byte; 0 when no digit follows. Values
// beyond the 64-bit range are clamped to it.
std::int64_t plain_number(std::string_view text);

// The same, clamped to the range of int.
int plain_int(std::string_view text);

// Clamps a 64-bit value into the range of int.
int clamp_to_int(std::int64_t value);

} // namespace seq
