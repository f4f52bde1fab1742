#include "twocol.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "help.hpp"
#include "scan.hpp"
#include "system.hpp"

namespace twocol {

namespace {

// Closes a descriptor when it goes out of scope.
struct InputFile {
    int fd = -1;
    ~InputFile() {
        if (fd >= 0)
            seq::sys::close(fd);
    }
};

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

} // namespace

int list(seq::LineReader& left, std::string_view left_name, seq::LineReader& right,
         std::string_view right_name, seq::Writer& out, seq::Messages& err) {
    // Line after line, the left one first: the listing ends at the first
    // side without a line, with its status.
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

namespace {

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

int run(std::span<const std::string_view> args, const seq::Environment&, seq::Streams& io) {
    if (std::optional<int> status = seq::answer_help_or_version(args, help_text, io))
        return *status;
    if (args.size() < 2) {
        io.err.text(std::string("usage: ").append(io.err.program()).append(" file1 file2\n"));
        return 1;
    }
    InputFile files[2];
    bool opened = true;
    for (std::size_t i = 0; i < 2; ++i) {
        files[i].fd = seq::sys::open_input(std::string(args[i]));
        if (files[i].fd < 0) {
            io.err.warn(std::string("can't open file: ").append(args[i]));
            opened = false;
        }
    }
    if (!opened)
        return 1;
    seq::LineReader left(files[0].fd), right(files[1].fd);
    return list(left, args[0], right, args[1], io.out, io.err);
}

} // namespace twocol
