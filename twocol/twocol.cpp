#include "twocol.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "help.hpp"
#include "named_input.hpp"
#include "scan.hpp"

namespace twocol {

namespace {

// The lines of one input, out of the runs of whole lines that the reader
// yields. The ends of the lines ahead are found in bulk, so handing out a
// line costs a few instructions. A line stays valid until more are found.
class Lines {
  public:
    explicit Lines(seq::LineReader& in) : in_(in) {}

    // How many lines are found and not yet handed out.
    std::size_t ready() const { return found_ - taken_; }

    // The lines found: line i runs from the end of the one before it (the
    // first from `start`) up to and including the byte at `ends[i]`.
    struct Ahead {
        const char* bytes;
        std::size_t size; // of the run they are in: what may be read
        std::size_t start;
        const std::size_t* ends;
    };
    Ahead ahead() const { return {run_.data(), run_.size(), start_, ends_.data() + taken_}; }

    // Hands out `count` lines found without a look at them.
    void skip(std::size_t count) {
        taken_ += count;
        start_ = ends_[taken_ - 1] + 1;
    }

    // Hands out the next line found.
    std::string_view take() {
        std::size_t end = ends_[taken_++] + 1;
        std::string_view line(run_.data() + start_, end - start_);
        start_ = end;
        return line;
    }

    // Finds the lines ahead, in this run or in the next; false at the end of
    // the input. A run's last line may have no end, as the last line of the
    // input: its last byte stands in for its end.
    bool find() {
        while (start_ == run_.size()) {
            if (!in_.next_lines(run_))
                return false;
            start_ = 0;
        }
        taken_ = 0;
        found_ = seq::scan::next_newlines(run_, start_, ends_);
        if (found_ == 0) {
            ends_[0] = run_.size() - 1;
            found_ = 1;
        }
        return true;
    }

  private:
    seq::LineReader& in_;
    std::string_view run_;
    std::size_t start_ = 0; // of the next line in run_
    std::array<std::size_t, 256> ends_{};
    std::size_t found_ = 0; // ends in ends_
    std::size_t taken_ = 0; // of them, the ends of lines handed out
};

// Copies `piece` to `to` and returns the end of the copy. With `read_past`,
// the 32 bytes from the start of the piece may be read, and a piece that
// short goes as one copy of 32 bytes, which the compiler makes of a move or
// two; the room it is copied to has the slack for what goes past the piece.
constexpr std::size_t short_piece = 32;

template <bool read_past> char* copy_piece(char* to, const char* from, std::size_t size) {
    if (read_past && size <= short_piece)
        std::memcpy(to, from, short_piece);
    else
        std::memcpy(to, from, size);
    return to + size;
}

// Writes `count` pairs of lines into `to`, which has room for them and the
// slack of a short piece; returns the end of what it wrote.
template <bool read_past>
char* pair_lines(Lines::Ahead left, Lines::Ahead right, std::size_t count, char* to) {
    const char* l = left.bytes + left.start;
    const char* r = right.bytes + right.start;
    for (std::size_t i = 0; i < count; ++i) {
        const char* l_end = left.bytes + left.ends[i] + 1;
        const char* r_end = right.bytes + right.ends[i] + 1;
        std::string_view text = seq::text_of(std::string_view(l, l_end - l));
        to = copy_piece<read_past>(to, l, text.size());
        std::memcpy(to, bar.data(), bar.size());
        to = copy_piece<read_past>(to + bar.size(), r, r_end - r);
        l = l_end;
        r = r_end;
    }
    return to;
}

// Writes the next `count` lines of both sides as pairs, assembled straight in
// the writer's buffer, with room taken once for all of them. False, with
// nothing written, when they do not fit in the buffer.
bool write_pairs(Lines::Ahead left, Lines::Ahead right, std::size_t count, seq::Writer& out) {
    std::size_t left_end = left.ends[count - 1] + 1, right_end = right.ends[count - 1] + 1;
    std::size_t most = left_end - left.start + right_end - right.start + count * bar.size();
    char* room = out.reserve(most + short_piece);
    if (room == nullptr)
        return false;
    // Only the last lines of a run lie too close to its end to be read past.
    bool read_past = left_end + short_piece <= left.size && right_end + short_piece <= right.size;
    char* to = read_past ? pair_lines<true>(left, right, count, room)
                         : pair_lines<false>(left, right, count, room);
    out.commit(static_cast<std::size_t>(to - room));
    return true;
}

// The listing ends when either file has no line left: with 0 at its end, or
// with 1 once a read error is reported.
int end_status(const seq::LineReader& in, std::string_view name, seq::Messages& err) {
    if (in.error() == 0)
        return 0;
    err.read_error(name, in.error());
    return 1;
}

// The plain listing, the lines of both sides paired in bulk until either
// ends: the left line first, so the listing ends at the first side without a
// line, with its status.
int list_pairs(seq::LineReader& left, std::string_view left_name, seq::LineReader& right,
               std::string_view right_name, seq::Writer& out, seq::Messages& err) {
    Lines left_lines(left), right_lines(right);
    for (;;) {
        if (left_lines.ready() == 0 && !left_lines.find())
            return end_status(left, left_name, err);
        if (right_lines.ready() == 0 && !right_lines.find())
            return end_status(right, right_name, err);
        std::size_t count = std::min(left_lines.ready(), right_lines.ready());
        if (write_pairs(left_lines.ahead(), right_lines.ahead(), count, out)) {
            left_lines.skip(count);
            right_lines.skip(count);
            continue;
        }
        for (; count > 0; --count)
            write_pair(left_lines.take(), right_lines.take(), out);
    }
}

// Writes one line of a laid-out listing: the left text, `pad` spaces, " | ",
// then `rest` (the right line as read, or the end of a line whose right side
// has ended).
void write_padded(std::string_view text, std::size_t pad, std::string_view rest, seq::Writer& out) {
    static const std::string spaces(max_width, ' ');
    std::size_t size = text.size() + pad + bar.size() + rest.size();
    if (char* room = out.reserve(size)) {
        char* to = room;
        // An ended left side is an empty view without bytes behind it.
        for (std::string_view piece : {text, std::string_view(spaces).substr(0, pad), bar, rest}) {
            if (!piece.empty())
                std::memcpy(to, piece.data(), piece.size());
            to += piece.size();
        }
        out.commit(size);
        return;
    }
    out.put(text);
    out.put(std::string_view(spaces).substr(0, pad));
    out.put(bar);
    out.put(rest);
}

// The listing line by line, under a layout: padded, or on to the end of the
// longer side, or both.
int list_laid_out(seq::LineReader& left, std::string_view left_name, seq::LineReader& right,
                  std::string_view right_name, seq::Writer& out, seq::Messages& err,
                  const Layout& layout) {
    Lines left_lines(left), right_lines(right);
    bool left_open = true, right_open = true;
    // The end of the left line listed last. Ends are views of constants, so
    // it outlives the line.
    std::string_view left_end = seq::newline;
    for (;;) {
        // An ended side is read no more: a terminal would wait for more input.
        if (left_open && left_lines.ready() == 0 && !left_lines.find()) {
            if (left.error() != 0 || !layout.to_the_end)
                return end_status(left, left_name, err);
            left_open = false;
        }
        if (right_open && right_lines.ready() == 0 && !right_lines.find()) {
            if (right.error() != 0 || !layout.to_the_end)
                return end_status(right, right_name, err);
            right_open = false;
        }
        if (!left_open && !right_open)
            return 0;
        std::string_view line = left_open ? left_lines.take() : std::string_view();
        std::string_view text = seq::text_of(line);
        std::size_t pad = 0;
        if (layout.width > 0)
            pad = layout.width - std::min(columns(text, layout.width), layout.width);
        if (right_open) {
            write_padded(text, pad, right_lines.take(), out);
        } else {
            // The right side has ended. Its last line, when it had no end,
            // gets the end of the left line beside it, so that it does not
            // run on into this one.
            if (!out.at_line_start())
                out.put(left_end);
            std::string_view end = seq::end_of(line);
            write_padded(text, pad, end.empty() ? seq::newline : end, out);
        }
        left_end = seq::end_of(line);
    }
}

// The length of the well-formed UTF-8 character that starts `text`, or 1 for
// a byte that starts none: a byte that cannot begin one, or the beginning of
// an overlong form, a surrogate, a code point above U+10FFFF or a sequence
// cut short. The bytes after such a byte are looked at afresh.
std::size_t character_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // below: overlong
        else if (lead == 0xED)
            high = 0x9F; // above: the surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // below: overlong
        else if (lead == 0xF4)
            high = 0x8F; // above: beyond U+10FFFF
    } else {
        return 1; // ASCII, a continuation byte, C0, C1, F5 to FF
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 1;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 1;
    return length;
}

// The width of -w: a number from 1 to max_width, in decimal digits and
// nothing else; 0 for any other text, the empty one included.
int parse_width(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
        if (value > static_cast<int>(max_width))
            return 0;
    }
    return value;
}

constexpr std::string_view help_text =
    "Usage: twocol [-a] [-w N] LEFT RIGHT\n"
    "       twocol --help | --version\n"
    "Writes line n of LEFT and line n of RIGHT side by side, \"left | right\", as\n"
    "long as both files have lines. One of the two may be -, standard input\n"
    "(./- names a file called -).\n"
    "  -a         go on to the end of the longer file\n"
    "  -w N       pad the left text with spaces to N columns (1 to 1000)\n"
    "  --help     this text\n"
    "  --version  the version of the suite\n";

} // namespace

std::size_t columns(std::string_view text, std::size_t limit) {
    std::size_t column = 0;
    for (std::size_t i = 0; i < text.size() && column < limit;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t') {
            column += 8 - column % 8;
            ++i;
        } else if (c < 0x80) {
            ++column;
            ++i;
        } else {
            ++column;
            i += character_length(text.substr(i));
        }
    }
    return column;
}

int list(seq::LineReader& left, std::string_view left_name, seq::LineReader& right,
         std::string_view right_name, seq::Writer& out, seq::Messages& err, const Layout& layout) {
    if (layout.width == 0 && !layout.to_the_end)
        return list_pairs(left, left_name, right, right_name, out, err);
    return list_laid_out(left, left_name, right, right_name, out, err, layout);
}

int run(std::span<const std::string_view> args, const seq::Environment&, seq::Streams& io) {
    if (std::optional<int> status = seq::answer_help_or_version(args, help_text, io))
        return *status;
    // The options come before the names. Any other argument, "-" and
    // "./-a" among them, is the first name.
    Layout layout;
    std::size_t first = 0;
    for (; first < args.size(); ++first) {
        std::string_view arg = args[first];
        if (arg == "-a") {
            layout.to_the_end = true;
            continue;
        }
        if (!arg.starts_with("-w"))
            break;
        std::string_view value = arg.substr(2);
        if (value.empty() && first + 1 < args.size())
            value = args[++first];
        int width = parse_width(value);
        if (width == 0) {
            io.err.warn(std::string("bad width: ").append(value));
            return 1;
        }
        layout.width = static_cast<std::size_t>(width);
    }
    std::span<const std::string_view> names = args.subspan(first);
    if (names.size() < 2) {
        io.err.text(std::string("usage: ").append(io.err.program()).append(" file1 file2\n"));
        return 1;
    }
    if (seq::names_standard_input(names[0]) && seq::names_standard_input(names[1])) {
        io.err.warn("standard input can be only one of the two files");
        return 1;
    }
    // Both files are opened before anything is read.
    seq::NamedInput left(names[0], io.in), right(names[1], io.in);
    bool opened = true;
    for (const seq::NamedInput* input : {&left, &right}) {
        if (!input->opened()) {
            io.err.warn("can't open file: " + input->name());
            opened = false;
        }
    }
    if (!opened)
        return 1;
    return list(left.reader(), names[0], right.reader(), names[1], io.out, io.err, layout);
}

} // namespace twocol
