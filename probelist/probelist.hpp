#pragma once
// probelist: lists which of the named files are sequence files.
//
// A sequence file begins with its leading blank line, a lone newline (a
// newline or a CR LF, after a byte-order mark when the file begins with one),
// and its second line is a date line. Nothing past the first bytes of those
// two lines decides anything, so only the first nine bytes of a file are
// read.

#include <cstddef>
#include <span>
#include <string_view>

#include "line_reader.hpp"
#include "program.hpp"

namespace probelist {

// How many bytes from the start of a file the test needs: the longest
// leading blank line (a byte-order mark and a CR LF) and the four-byte
// weekday prefix of the date line.
inline constexpr std::size_t head_length = 9;

// True when `head`, the first bytes of a file, starts like a sequence file.
bool is_sequence_head(std::string_view head);

// Reads the first bytes of the open file `fd`, from where it stands, and
// tells whether they start like a sequence file. A file that cannot be read
// is not one.
bool is_sequence_file(int fd);

// Reads the first bytes that `in` hands out, from where it stands, and tells
// whether they start like a sequence file; it reads no further than the
// blocks that hold them. An input that cannot be read is not one.
bool is_sequence_file(seq::LineReader& in);

inline constexpr std::string_view heading = "Following files are sequence file(s)\n";

// The program: examines every file named in `args`, in order ("-" is
// standard input, and is listed as "-"), and lists the sequence files under
// the heading; a file that cannot be opened is said so in the listing. Returns 2 when any file
// could not be opened, else 0 when any file was listed, else 1.
int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io);

} // namespace probelist
