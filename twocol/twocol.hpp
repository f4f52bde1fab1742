#pragma once
// twocol: two text files side by side, "left | right", one line of each per
// output line, for as long as both files have lines.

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

// Pairs the lines of two inputs until either ends. Returns 0, or 1 after a
// read error, which is reported under the input's name.
int list(seq::LineReader& left, std::string_view left_name, seq::LineReader& right,
         std::string_view right_name, seq::Writer& out, seq::Messages& err);

// The program: `twocol file1 file2`. Both files are opened before anything
// is read; fewer than two names, or a file that cannot be opened, end the
// run with a message and status 1. Further arguments are ignored.
int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io);

} // namespace twocol
