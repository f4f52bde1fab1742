#include "pagemark.hpp"

#include <array>
#include <cstdint>

#include "help.hpp"
#include "line.hpp"
#include "sequence.hpp"

namespace pagemark {

namespace {

// A separator line is a form feed and a line end.
constexpr std::array<char, 1 + seq::cr_newline.size()> separator_with(std::string_view end) {
    std::array<char, 1 + seq::cr_newline.size()> line{'\f'};
    for (std::size_t i = 0; i < end.size(); ++i)
        line[1 + i] = end[i];
    return line;
}
constexpr auto separator_newline = separator_with(seq::newline);
constexpr auto separator_cr_newline = separator_with(seq::cr_newline);

// The separator line that takes the line end `end`.
inline std::string_view separator_line(std::string_view end) {
    return end.size() == seq::cr_newline.size()
               ? std::string_view(separator_cr_newline.data(), 1 + seq::cr_newline.size())
               : std::string_view(separator_newline.data(), 1 + seq::newline.size());
}

// A blank line that waits, as it is written if no date line follows: its
// bytes and its end. A blank line is short (a byte-order mark on the first
// line of the input, one space, a CR LF), so it is kept by value and may
// outlive the run of lines it was read in.
class BlankLine {
  public:
    BlankLine() = default;
    // `end` is added to a last line that has none of its own.
    BlankLine(std::string_view line, std::string_view end) {
        line.copy(bytes_.data(), line.size());
        end.copy(bytes_.data() + line.size(), end.size());
        size_ = line.size() + end.size();
    }
    std::string_view bytes() const { return {bytes_.data(), size_}; }
    std::string_view end() const { return seq::end_of(bytes()); }

  private:
    std::array<char, seq::byte_order_mark.size() + 1 + seq::cr_newline.size()> bytes_{};
    std::size_t size_ = 0;
};

// The filter looks back two lines, but only blank lines ever wait: a line with
// content is always written, and nothing after it can change that, so it goes
// out as soon as the blank lines before it are settled. What waits is the run
// of blank lines just read, of which only the last two can still be replaced
// by a separator; an older one is written as soon as a third arrives.
class BlankRun {
  public:
    // Adds a blank line; writes the oldest waiting one when two already wait.
    void add(const BlankLine& line, seq::Writer& out) {
        if (count_ == 2) {
            out.put(older_.bytes());
            count_ = 1;
        }
        if (count_ == 1)
            older_ = newer_;
        newer_ = line;
        ++count_;
    }

    bool empty() const { return count_ == 0; }

    // The waiting lines are written: something other than a date line follows.
    void write_all(seq::Writer& out) {
        if (count_ == 2)
            out.put(older_.bytes());
        if (count_ >= 1)
            out.put(newer_.bytes());
        count_ = 0;
    }

    // The waiting lines give way to one separator line, which takes the end
    // of the one right before the date line: a date line follows.
    void replace_with_separator(seq::Writer& out) {
        out.put(separator_line(newer_.end()));
        count_ = 0;
    }

  private:
    int count_ = 0;
    BlankLine older_; // valid when count_ == 2
    BlankLine newer_; // valid when count_ >= 1
};

// The blank lines that wait are settled by a line with content: before a
// date line they give way to one separator line, before any other line they
// are written. The weekday prefixes hold no newline, so the first four bytes
// of a run of lines are its first line's.
void settle_blanks(std::string_view content, BlankRun& blanks, seq::Writer& out) {
    if (blanks.empty())
        return;
    if (seq::is_date_line(content))
        blanks.replace_with_separator(out);
    else
        blanks.write_all(out);
}

// The start of a blank line whose text ends at `text_end`, when it starts at
// or after `first` (itself a line start); npos otherwise. The text of a
// blank line is empty or one space, so a line start right before its text,
// or before that space, tells.
inline std::size_t blank_text_ending_at(const char* data, std::size_t text_end, std::size_t first) {
    if (text_end == first || data[text_end - 1] == '\n')
        return text_end;
    if (data[text_end - 1] == ' ' && (text_end - 1 == first || data[text_end - 2] == '\n'))
        return text_end - 1;
    return std::string_view::npos;
}

// The start of the line that ends right before the line start `at`, when
// that line is blank and starts at or after `first`; npos otherwise. `end`
// is set to the end of a blank line found. The line is first taken to end
// in a newline alone, as the blank lines of a file of newlines do; only
// when that shows no blank line is the line's own end looked at.
inline std::size_t blank_line_before(std::string_view lines, std::size_t at, std::size_t first,
                                     std::string_view& end) {
    if (at <= first)
        return std::string_view::npos;
    const char* data = lines.data();
    if (std::size_t start = blank_text_ending_at(data, at - 1, first);
        start != std::string_view::npos) {
        end = seq::newline;
        return start;
    }
    end = seq::end_of(std::string_view(data, at));
    return end.size() > 1 ? blank_text_ending_at(data, at - end.size(), first)
                          : std::string_view::npos;
}

inline std::size_t blank_line_before(std::string_view lines, std::size_t at, std::size_t first) {
    std::string_view end;
    return blank_line_before(lines, at, first, end);
}

// Blank lines that wait from the run before are settled by the first line
// with content in `lines`; until then, every blank line joins them. Returns
// the start of that line, or the size of the run when it holds none.
std::size_t settle_waiting_blanks(std::string_view lines, BlankRun& blanks, seq::Writer& out) {
    std::size_t first = 0;
    for (; !blanks.empty() && first < lines.size();) {
        std::size_t next = seq::next_line_start(lines, first);
        std::string_view line = lines.substr(first, next - first);
        if (!is_blank_line(seq::text_of(line))) {
            settle_blanks(lines.substr(first), blanks, out);
            break;
        }
        blanks.add(BlankLine(line, {}), out);
        first = next;
    }
    return first;
}

// The end of a run of lines, from `copy_from` on: its last one or two blank
// lines wait for what follows, and the lines before them are written.
void hold_last_blanks(std::string_view lines, std::size_t copy_from, BlankRun& blanks,
                      seq::Writer& out) {
    std::size_t last = blank_line_before(lines, lines.size(), copy_from);
    if (last == std::string_view::npos) {
        out.put(lines.substr(copy_from));
        return;
    }
    std::size_t earlier = blank_line_before(lines, last, copy_from);
    std::size_t waiting = earlier == std::string_view::npos ? last : earlier;
    out.put(lines.substr(copy_from, waiting - copy_from));
    if (earlier != std::string_view::npos)
        blanks.add(BlankLine(lines.substr(earlier, last - earlier), {}), out);
    blanks.add(BlankLine(lines.substr(last), {}), out);
}

// Filters one run of whole lines, each with its end. Most of a run is copied
// as it stands: it is cut only where blank lines before a date line give way
// to a separator, and at its end, where the last blank lines must wait for
// the next run. Blank lines that wait from the run before are in `blanks`.
// Date lines are rare and found by a block scan; the lines before each are
// then looked at, so the many blank lines elsewhere cost nothing.
void filter_lines(std::string_view lines, BlankRun& blanks, seq::Writer& out) {
    std::size_t first = settle_waiting_blanks(lines, blanks, out); // lines before it are settled
    if (first == lines.size())
        return;
    std::size_t copy_from = first; // start of what is still to be copied
    std::int64_t newlines = 0;     // passed by the scan; not needed here
    for (std::size_t at = first; at < lines.size(); at = seq::next_line_start(lines, at)) {
        at = seq::find_date_line(lines, at, newlines);
        if (at == std::string_view::npos)
            break;
        std::string_view end;
        std::size_t blank = blank_line_before(lines, at, first, end);
        if (blank == std::string_view::npos)
            continue;
        // The last one or two blank lines give way to a separator, which
        // takes the end of the last.
        std::size_t earlier = blank_line_before(lines, blank, first);
        std::size_t dropped = earlier == std::string_view::npos ? blank : earlier;
        out.put(lines.substr(copy_from, dropped - copy_from));
        out.put(separator_line(end));
        copy_from = at;
    }
    hold_last_blanks(lines, copy_from, blanks, out);
}

// Filters a line taken on its own: the first line of the input, whose tests
// look past a byte-order mark (`first_of_input`), or a last line without an
// end, which is written with `end` added.
void filter_line(std::string_view line, bool first_of_input, std::string_view end, BlankRun& blanks,
                 seq::Writer& out) {
    std::string_view tested = first_of_input ? seq::past_byte_order_mark(line) : line;
    std::string_view added = seq::end_of(line).empty() ? end : std::string_view();
    if (is_blank_line(seq::text_of(tested))) {
        blanks.add(BlankLine(line, added), out);
        return;
    }
    settle_blanks(tested, blanks, out);
    out.put(line);
    out.put(added);
}

constexpr std::string_view help_text =
    "Usage: pagemark\n"
    "       pagemark --help | --version\n"
    "Copies standard input, sequences set apart by blank lines, to standard\n"
    "output with a separator line (a form feed) in place of the blank line\n"
    "before each date line; of two or more blank lines, the last two become\n"
    "the one separator line. A blank line is empty or one space. It reads no\n"
    "file: any other argument is ignored.\n"
    "  --help     this text\n"
    "  --version  the version of the suite\n";

} // namespace

int run(std::span<const std::string_view> args, const seq::Environment&, seq::Streams& io) {
    if (std::optional<int> status = seq::answer_help_or_version(args, help_text, io))
        return *status;
    // The filter always reads standard input; arguments are a mistake worth a
    // word, but they change nothing.
    if (!args.empty())
        io.err.warn("arguments are ignored; reading standard input");
    BlankRun blanks;
    seq::LineEnds ends;
    bool first_of_input = true;
    std::string_view lines;
    while (io.in.next_lines(lines)) {
        // Only the last line of the input can lack its end; it is taken on
        // its own, and written with the end of the most recent line that had
        // one added.
        std::string_view last;
        if (lines.back() != '\n') {
            std::size_t cut = seq::last_line_start(lines);
            last = lines.substr(cut);
            lines = lines.substr(0, cut);
        }
        ends.note(lines);
        // The first line of the input is taken on its own too, since its
        // tests look past a byte-order mark.
        if (first_of_input) {
            std::string_view& rest = lines.empty() ? last : lines;
            std::size_t next = seq::next_line_start(rest, 0);
            filter_line(rest.substr(0, next), true, ends.last(), blanks, io.out);
            rest.remove_prefix(next);
            first_of_input = false;
        }
        filter_lines(lines, blanks, io.out);
        if (!last.empty())
            filter_line(last, false, ends.last(), blanks, io.out);
    }
    // The lines read before a read error are written, then the error is
    // reported.
    blanks.write_all(io.out);
    if (io.in.error() != 0) {
        io.err.read_error("standard input", io.in.error());
        return 1;
    }
    return 0;
}

} // namespace pagemark
