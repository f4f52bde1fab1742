#pragma once
// The scans the programs run over runs of lines, in one place.
//
// Each scan has two implementations: a plain loop, which is the reference,
// and a fast one that uses the processor's vector instructions where it has
// them (scan_x86.cpp; on other processors the fast one is the plain one).
// The fast one is chosen once, when the program starts. Tests run the same
// table of cases against both, so the fast one is held to the reference.
// Programs call the free functions below and never see vector code.
//
// Every scan takes a text and a position to start from and returns the
// position it found, or npos when there is none.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace seq::scan {

inline constexpr std::size_t none = std::string_view::npos;

// One implementation of every scan.
struct Scans {
    const char* name;
    // The first newline at or after `from`.
    std::size_t (*next_newline)(std::string_view text, std::size_t from);
    // In a run of lines, the first date line that starts at or after
    // `from`, itself a line start; adds to `newlines` the newlines passed
    // before it (all of them when there is none).
    std::size_t (*next_date_line)(std::string_view lines, std::size_t from, std::int64_t& newlines);
    // In a run of lines, the first separator line that starts at or after
    // `from` and comes after `skip` others; `skip` is lowered by each one
    // passed over (so with none it tells how many were short).
    std::size_t (*next_separator_line)(std::string_view lines, std::size_t from,
                                       std::int64_t& skip);

    // Line ends and line lengths, for the filters that copy most lines as
    // they stand (see the free functions of the same names below).
    std::size_t (*next_newlines)(std::string_view text, std::size_t from,
                                 std::span<std::size_t> found);
    std::size_t (*next_long_line)(std::string_view lines, std::size_t from, std::size_t longest);
};

// The plain loops.
const Scans& reference();
// The fastest this processor runs.
const Scans& fastest();
// Both, for tests; the fastest is the reference again where the processor
// has no vector unit that the scans use.
std::span<const Scans* const> all();

namespace detail {
extern const Scans* active;
}

// The implementation in use: the fastest, unless a test chose another.
inline const Scans& chosen() {
    return *detail::active;
}
void choose(const Scans& scans);

inline std::size_t next_newline(std::string_view text, std::size_t from) {
    return chosen().next_newline(text, from);
}

inline std::size_t next_date_line(std::string_view lines, std::size_t from,
                                  std::int64_t& newlines) {
    return chosen().next_date_line(lines, from, newlines);
}

inline std::size_t next_separator_line(std::string_view lines, std::size_t from,
                                       std::int64_t& skip) {
    return chosen().next_separator_line(lines, from, skip);
}

// Line ends and line lengths.

// The newlines at or after `from`, in order: their offsets go into `found`,
// as many as there are or as it holds. Returns how many were found. A
// program that pairs or cuts many short lines finds their ends in bulk.
inline std::size_t next_newlines(std::string_view text, std::size_t from,
                                 std::span<std::size_t> found) {
    return chosen().next_newlines(text, from, found);
}

// In a run of lines, the first line that starts at or after `from` (itself
// a line start) and is longer than `longest` bytes, its newline counted: its
// offset, or npos when no line is. A last line without a newline counts
// with the bytes it has, so a line that the run cuts short is found as soon
// as the run holds more than `longest` of its bytes. Lines at most that
// long are passed over without being looked at one by one.
inline std::size_t next_long_line(std::string_view lines, std::size_t from, std::size_t longest) {
    return chosen().next_long_line(lines, from, longest);
}

} // namespace seq::scan
