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

} // namespace seq::scan
