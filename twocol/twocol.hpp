#pragma once
// twocol: two text files side by side, "left | right", one line of each per
// output line, for as long as both files have lines; with -a on to the end of
// the longer one, and with -w N in columns that line up.

#include <cstring>
#include <span>
#include <string_view>

#include "line.hpp"
#include "line_reader.hpp"
#include "program.hpp"
#include "writer.hpp"

namespace twocol {

inline constexpr std::string_view bar = " | ";

// Writes one output line: the left line without its line end (a newline or
// a CR LF), " | ", then the right line exactly as read, with its own end when
// it has one. A CR that does not end a line is text and stays. The line is
// assembled in the writer's buffer, which is where most lines fit.
inline void write_pair(std::string_view left, std::string_view right, seq::Writer& out) {
    std::string_view text = seq::text_of(left);
    std::size_t size = text.size() + bar.size() + right.size();
    if (char* room = out.reserve(size)) {
        std::memcpy(room, text.data(), text.size());
        std::memcpy(room + text.size(), bar.data(), bar.size());
        std::memcpy(room + text.size() + bar.size(), right.data(), right.size());
        out.commit(size);
        return;
    }
    out.put(text);
    out.put(bar);
    out.put(right);
}

// The widest column -w takes.
inline constexpr std::size_t max_width = 1000;

// How the lines are laid out beyond the plain "left | right".
struct Layout {
    // The left text is padded with spaces to this many columns (see
    // columns()); a wider text is written whole. 0: no padding.
    std::size_t width = 0;
    // The listing goes on to the end of the longer input, a side that has
    // ended giving empty texts. A line whose right side has ended ends as its
    // left line does, with a newline when that has no end.
    bool to_the_end = false;
};

// The columns a text takes, counted no further than `limit`: a UTF-8
// character, or a byte that is not part of a well-formed one, is one column;
// a tab moves on to the next multiple of 8.
std::size_t columns(std::string_view text, std::size_t limit);

// Pairs the lines of two inputs until either ends (the longer one, under
// `to_the_end`). Returns 0, or 1 after a read error, which is reported under
// the input's name.
int list(seq::LineReader& left, std::string_view left_name, seq::LineReader& right,
         std::string_view right_name, seq::Writer& out, seq::Messages& err,
         const Layout& layout = {});

// The program: `twocol [-a] [-w N] file1 file2`, the options before the
// names, `-wN` as well as `-w N`. "-" names standard input, for one side at
// most. Both files are opened before anything is read; a bad width, fewer
// than two names, "-" for both, or a file that cannot be opened end the run
// with a message and status 1. Further arguments are ignored.
int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io);

} // namespace twocol
