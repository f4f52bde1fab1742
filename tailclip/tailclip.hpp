#pragma once
// tailclip: keeps the last 76 bytes of every line longer than that.
//
// A line is clipped whole, however long: only its last 76 bytes (its last 75
// characters and its line end, when it has one) reach the output. A line end
// counts as one byte, whether it is a newline or a CR LF, so a CR LF line
// keeps its last 75 characters too. Shorter lines pass unchanged and nothing
// is ever added. The input is read in blocks and only the tail of the current
// line is held, so memory stays the same for a line of any length.

#include <cstddef>
#include <span>
#include <string_view>

#include "line.hpp"
#include "program.hpp"
#include "writer.hpp"

namespace tailclip {

// How many bytes of a line survive, its line end counted as one.
inline constexpr std::size_t kept_length = 76;

// How many bytes of a line are written: one more than the kept length when
// the line ends in CR LF, whose two bytes count as one.
inline std::size_t written_length(std::string_view line_end) {
    return kept_length - 1 + line_end.size();
}

// The bytes of a line that are written. A last line without an end keeps its
// last 76 bytes, a final CR among them: it is an ordinary byte there.
inline std::string_view clip_line(std::string_view line) {
    std::string_view end = seq::end_of(line);
    std::size_t keep = end.empty() ? kept_length : written_length(end);
    return line.size() > keep ? line.substr(line.size() - keep) : line;
}

// Clips a stream handed over in blocks of any size. Runs of lines that pass
// whole go out as they stand, in one piece, up to the next line that is
// longer than the kept length; that line is written clipped. A line that
// runs past the end of a block leaves only its last 76 bytes behind. That is
// enough for every kind of line: a last line without an end keeps 76 bytes,
// and a line whose CR is held while its newline is still to come needs 75
// characters and the CR.
class Clipper {
  public:
    explicit Clipper(seq::Writer& out) : out_(out) {}

    void feed(std::string_view block);
    // Writes the tail of a last line that has no end.
    void finish();

  private:
    void end_held_line(std::string_view rest);
    void hold(std::string_view piece);

    seq::Writer& out_;
    char tail_[kept_length] = {};
    std::size_t held_ = 0;
};

// The program: reads standard input to its end and writes the clipped lines.
// Returns 0, or 1 after a read error. Arguments are not read; they are
// reported as ignored.
int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io);

} // namespace tailclip
