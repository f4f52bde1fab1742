#pragma once
// Pieces shared by the implementations of the scans (scan.cpp and the
// processor-specific files); not for programs.

#include "scan.hpp"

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

} // namespace seq::scan::parts
