/*
 * Holds the parts of sequence.hpp that are not inline. The date-line and separator-line searches
 * hand their work to the scans in scan.hpp. The number rule reads a leading signed decimal, held
 * at the 64-bit limits, and plain_int then narrows it to int.
 */
#include "sequence.hpp"

#include <climits>

#include "scan.hpp"

namespace seq {

std::size_t find_date_line(std::string_view lines, std::size_t from, std::int64_t& newlines) {
    return scan::next_date_line(lines, from, newlines);
}

std::size_t find_separator_line(std::string_view lines, std::size_t from, std::int64_t& skip) {
    return scan::next_separator_line(lines, from, skip);
}

std::size_t find_separator_line(std::string_view lines, std::size_t from) {
    // With `skip` at 0, the first separator line at or after `from` is the one returned.
    std::int64_t skip = 0;
    return scan::next_separator_line(lines, from, skip);
}

std::int64_t plain_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_number_space(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate towards the sign's side so INT64_MIN itself is reachable.
    std::int64_t value = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        int digit = text[i] - '0';
        if (negative) {
            // Checked before the step, so value * 10 - digit never goes below INT64_MIN. Division
            // truncates towards zero, which rounds this negative quotient up. With value at
            // -922337203685477580, digit 8 reaches INT64_MIN exactly, while 9 fails the test and
            // returns it at once.
            if (value < (INT64_MIN + digit) / 10)
                return INT64_MIN;
            value = value * 10 - digit;
        } else {
            // The same test mirrored: with value at 922337203685477580, digit 7 reaches INT64_MAX
            // and 8 returns it.
            if (value > (INT64_MAX - digit) / 10)
                return INT64_MAX;
            value = value * 10 + digit;
        }
    }
    return value;
}

int clamp_to_int(std::int64_t value) {
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int plain_int(std::string_view text) {
    return clamp_to_int(plain_number(text));
}

} // namespace seq
