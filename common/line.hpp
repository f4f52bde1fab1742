#pragma once
// Line ends, and the text of a line that every line test looks at.
//
// A line ends in a newline, or in a carriage return right before a newline
// (CR LF), as the text files of many systems do; only the last line of an
// input may have no end at all. A CR anywhere else is an ordinary byte, and
// so is every other byte. The tests of the suite look at a line's text,
// without its end. A line that a program copies keeps its own end; a line end
// that a program writes of its own takes the form of the end of the line it
// stands for, so a file of CR LF lines comes out in CR LF throughout.
//
// Ends are handed out as views of the two constants below, never of the
// input, so an end may be kept after the line it came from is gone.

#include <cstddef>
#include <string_view>

namespace seq {

inline constexpr std::string_view newline = "\n";
inline constexpr std::string_view cr_newline = "\r\n";

// The end of a line as read: "\r\n", "\n", or empty for a last line that
// has none.
inline std::string_view end_of(std::string_view line) {
    if (line.empty() || line.back() != '\n')
        return {};
    return line.size() >= 2 && line[line.size() - 2] == '\r' ? cr_newline : newline;
}

// The text of a line: the line without its end.
inline std::string_view text_of(std::string_view line) {
    return line.substr(0, line.size() - end_of(line).size());
}

// A line as read, taken apart into its text and its end.
struct Line {
    std::string_view text;
    std::string_view end;

    explicit Line(std::string_view line) : text(text_of(line)), end(end_of(line)) {}
    bool has_end() const { return !end.empty(); }
};

// In a run of lines, the offset just past the end of the line that starts at
// `at`: the start of the next line, or the size of the run for a last line
// without an end.
inline std::size_t next_line_start(std::string_view lines, std::size_t at) {
    std::size_t found = lines.find('\n', at);
    return found == std::string_view::npos ? lines.size() : found + 1;
}

// The offset of the last line of a run of lines, whether or not it has an
// end.
std::size_t last_line_start(std::string_view lines);

// Remembers the end of the most recent line read that had one. A program
// that writes a line end of its own where the line it stands for has none (a
// last line without an end) writes this one: so a CR LF file stays CR LF to
// its last byte. Before any line with an end it is a newline.
class LineEnds {
  public:
    // Takes note of a line or a run of lines as read; only its last line
    // counts, and only when it has an end.
    void note(std::string_view lines) {
        if (std::string_view end = end_of(lines); !end.empty())
            last_ = end;
    }
    // The end of the most recent line noted that had one, or a newline.
    std::string_view last() const { return last_; }
    // The end of `line` itself, or the last one noted when it has none.
    std::string_view of(std::string_view line) const {
        std::string_view end = end_of(line);
        return end.empty() ? last_ : end;
    }

  private:
    std::string_view last_ = newline;
};

// Some editors begin a text file with a UTF-8 byte-order mark. The line tests
// (lone newline, blank line, date line, separator line) look past it on the
// first line of an input; it stays a byte of that line, written, dropped or
// replaced with it.
inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The first line of an input without a byte-order mark at its start, for the
// line tests; any other line is passed unchanged.
inline std::string_view past_byte_order_mark(std::string_view first_line) {
    if (first_line.starts_with(byte_order_mark))
        first_line.remove_prefix(byte_order_mark.size());
    return first_line;
}

// A lone newline is a line with an end and no text: an empty line, and at the
// start of a sequence file its leading blank line.
inline bool is_lone_newline(std::string_view line) {
    return !line.empty() && line.size() == end_of(line).size();
}

} // namespace seq
