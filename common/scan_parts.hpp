#pragma once
// Pieces shared by the implementations of the scans (scan.cpp and the
// processor-specific files); not for programs.

#include <cstdint>
#include <cstring>

#include "scan.hpp"
#include "sequence.hpp"

namespace seq::scan::parts {

// The scans built on the C library's memchr, which is itself vectorised on
// most systems: the fast implementation where this suite has no vector code
// of its own, and what the vector code falls back to near the end of a text.
const Scans& library();

// The implementations with this processor's vector instructions that the
// processor the program runs on can execute, fastest last; none where the
// suite has no vector code for the processor.
std::span<const Scans* const> vector_scans();

std::size_t newline_library(std::string_view text, std::size_t from);
std::size_t date_line_library(std::string_view lines, std::size_t from, std::int64_t& newlines);
std::size_t separator_line_library(std::string_view lines, std::size_t from, std::int64_t& skip);

std::size_t newlines_plain(std::string_view text, std::size_t from, std::span<std::size_t> found);
std::size_t long_line_plain(std::string_view lines, std::size_t from, std::size_t longest);
std::size_t newlines_library(std::string_view text, std::size_t from, std::span<std::size_t> found);
std::size_t long_line_library(std::string_view lines, std::size_t from, std::size_t longest);

// The call-text scans: the plain loops, which are the reference, and the
// tests of single places that every implementation shares for the bytes
// its blocks do not cover.
std::size_t designator_marks_plain(std::string_view text, std::size_t from,
                                   std::span<std::size_t> found);
std::size_t line_opening_plain(std::string_view text, std::size_t from, std::string_view bytes);
std::size_t line_opening_library(std::string_view text, std::size_t from, std::string_view bytes);
std::size_t words_either_case_plain(std::string_view text, std::size_t from,
                                    std::span<const std::string_view> words,
                                    std::span<WordPlace> found);
void lower_capitals_plain(std::string_view text, char* out);

// True when a date line starts at `at` of a run of lines.
inline bool date_line_at(std::string_view lines, std::size_t at) {
    return is_date_line(lines.substr(at));
}

// True when the facing mark of a picture designator stands at `at` (2 or
// later) of `text`.
inline bool designator_mark_at(const char* text, std::size_t at) {
    auto in = [](char c, char low, char high) { return c >= low && c <= high; };
    char mark = text[at];
    char letter = text[at - 1];
    return (mark == '^' || mark == 'V' || mark == '<' || mark == '>') &&
           (letter == 'B' || letter == 'G') && in(text[at - 2], '1', '4');
}

// True when `word` (small letters) stands at `at` of `text` in small
// letters or in capitals throughout.
inline bool word_either_case_at(std::string_view text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size())
        return false;
    if (word.size() == 4) {
        // Small letters differ from capitals in one bit, 0x20, each.
        std::uint32_t four, small;
        std::memcpy(&four, text.data() + at, 4);
        std::memcpy(&small, word.data(), 4);
        return four == small || four == (small & ~0x20202020u);
    }
    bool capitals = text[at] != word[0];
    for (std::size_t k = 0; k < word.size(); ++k) {
        char expected = capitals ? static_cast<char>(word[k] - ('a' - 'A')) : word[k];
        if (text[at + k] != expected)
            return false;
    }
    return true;
}

inline char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace seq::scan::parts
