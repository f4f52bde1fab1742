#pragma once
// Turns blank-line-separated sequences into separator-line-separated ones.
//
// Wherever a date line follows a blank line, that blank line (or the last two
// of a run of blank lines) is replaced by one separator line: a form feed
// and the end of the blank line right before the date line, so "\f\r\n" in
// a file of CR LF lines. Every other line is written whole, with its own
// end, in the order it was read; a last line without an end is given the end
// of the line before it.

#include <cstddef>
#include <span>
#include <string_view>

#include "program.hpp"

namespace pagemark {

// A blank line, given without its end (and, as the first line of the input,
// without a byte-order mark), is empty or one space. Any other byte (two
// spaces, a tab, a form feed, a NUL, a CR that does not end the line) makes
// it a line with content.
inline bool is_blank_line(std::string_view text) {
    return text.empty() || (text.size() == 1 && text[0] == ' ');
}

// The program: filters standard input to standard output. Returns 0, or 1
// after a read error, which is reported once the lines read so far are
// written. Arguments are not read; they are reported as ignored.
int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io);

} // namespace pagemark
