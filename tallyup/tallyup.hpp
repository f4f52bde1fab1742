#pragma once
// tallyup: gives the title line of every sequence a running number.
//
// The line after each date line is the title line. Without a label, the text
// after its last space becomes the running number; with a label, the whole
// line becomes thirteen spaces, the label, a space and the number, ended as
// the title line was (newline or CR LF). Every other line is copied byte for
// byte.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "line.hpp"
#include "line_reader.hpp"
#include "program.hpp"
#include "writer.hpp"

namespace tallyup {

// The version text, named in the first line of the help text.
inline constexpr std::string_view Ver = "tallyup V1.1";

struct Settings {
    // The number of the first title line.
    std::int64_t start_number = 1;
    // The label that replaces whole title lines; empty: titles keep their text.
    std::string_view label_buf;
};

// Reads the start number from TALLYUP_START_NUMBER (the plain-number rule,
// so an empty or digitless value gives 0) and the label from TALLYUP_LABEL
// (an empty one counts as unset). The label is a view into `env`.
Settings settings_from(const seq::Environment& env);

// Writes one title line to `out`, rewritten with the running number `number`.
// The rewritten line keeps the end of `line`, or gets `end_if_none` (a
// newline or CR LF, never empty) when `line` is a last line without one; the
// last space is looked for in the text before the end. A line without a
// space is written as read. Returns false, writing nothing, when the line has
// no text to rewrite (its first byte is NUL): the run must stop there.
bool tallyup_this_line(std::string_view line, std::int64_t number, std::string_view label_buf,
                       seq::Writer& out, std::string_view end_if_none = seq::newline);

// Copies `in` to `out`, renumbering every title line. Returns 0 at the end
// of the input, 4 after "error this line N" for a title line without text,
// and 1 after a read error, which the caller reports. The reading stops once
// `out` has failed: nothing more can arrive.
int renumber(seq::LineReader& in, seq::Writer& out, const Settings& settings);

// The program: see program.hpp for the shape every program has. Its one
// argument names the file to renumber ("-": standard input), or asks for the
// short help text with "-h", or for the help or the version (help.hpp); the
// renumbered file goes to standard output, the messages and the short help
// text to standard error.
int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io);

} // namespace tallyup
