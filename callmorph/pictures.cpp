// Picture removal keeps the call text only: it drops every picture line,
// every dots line (the dots that mark empty spots of a picture) and every
// empty line. Lowering makes every capital small but those that draw the
// pictures: the letter and a "V" facing mark of each picture designator.

#include "pictures.hpp"

#include "callmorph.hpp"
#include "designators.hpp"
#include "scan.hpp"
#include "system.hpp"

namespace callmorph {

namespace {

// The first byte of a CR LF line end, which may open an empty line.
constexpr char carriage_return = seq::cr_newline.front();

// The bytes a line may open with when picture removal must look at it
// before it knows that it keeps it: an empty line begins with a newline or
// a CR, a dots line with a blank.
constexpr std::string_view removed_line_openings = {"\n\r ", 3};

bool may_open_removed_line(char c) {
    return c == '\n' || c == carriage_return || c == ' ';
}

} // namespace

void apply_lowering_rule(char* line, std::size_t i) {
    char c = line[i];
    if (c < 'A' || c > 'Z')
        return;
    if (c == 'V' && i >= 2 && designator_mark_at(line, i))
        return;
    line[i] = static_cast<char>(c + ('a' - 'A'));
}

// No mapping makes or unmakes a designator and lowering never touches one,
// so the designators of the text as read are the ones the rule spares:
// every capital is lowered, then the letter and the mark of each designator
// are put back and remapped.
void lower_text(int dancer_mode, std::string_view text, std::string& buf) {
    buf.resize(text.size());
    seq::scan::lower_capitals(text, buf.data());
    char* out = buf.data();
    for_each_designator(text, [&](std::size_t i) {
        out[i + 1] = text[i + 1];
        map_designator(dancer_mode, text.data() + i - 1, out + i - 1);
    });
}

bool is_dots_line(std::string_view line) {
    if (line.empty())
        return false;
    std::size_t last = line.size() - 1;
    for (std::size_t i = 0; i <= last; ++i) {
        char c = line[i];
        if (c == ' ')
            continue;
        if (c != '.' || i == 0 || line[i - 1] != ' ')
            return false;
        if (i < last && line[i + 1] != ' ')
            return false;
    }
    return true;
}

namespace {

// Picture removal over one run. Only the first line of the run and the
// lines that a scan points at are looked at: those that open with a byte
// that may begin an empty line or a dots line, and those that hold a
// designator. The lines kept between two dropped ones go out in one piece.
class PictureRemoval {
  public:
    PictureRemoval(const Run& run, seq::Writer& out)
        : run_(run), lines_(run.lines), out_(out),
          mark_(seq::scan::next_designator_mark(run.lines, 0)) {}

    void remove() {
        const std::size_t n = lines_.size();
        for (std::size_t at = look_at(0); at + 1 < n;) {
            std::size_t start = next_to_look_at(at);
            if (start == n)
                break;
            at = look_at(start);
        }
        if (kept_ < n)
            run_.put_rest(out_, kept_);
    }

  private:
    // Looks at the line that starts at `start` and drops it when it must
    // go; returns the offset of its newline, or the size of the run.
    std::size_t look_at(std::size_t start) {
        const std::size_t n = lines_.size();
        std::size_t newline = std::min(seq::scan::next_newline(lines_, start), n);
        std::string_view text = run_.text_at(start, newline);
        if (is_empty_text(text, start == 0 && run_.opens_input) || next_mark(start) < newline ||
            is_dots_line(text)) {
            run_.put(out_, kept_, start);
            kept_ = newline < n ? newline + 1 : n;
        }
        return newline;
    }

    // The start of the first line after the newline at `at` that must be
    // looked at, or the size of the run.
    std::size_t next_to_look_at(std::size_t at) {
        // Pictures come as runs of such lines: the next one is tried first.
        if (may_open_removed_line(lines_[at + 1]))
            return at + 1;
        // The line opening found last is searched for again only once the
        // lines looked at have reached it (it cannot be the newline a look
        // ended at).
        if (opening_ <= at)
            opening_ = seq::scan::next_line_opening_with(lines_, at, removed_line_openings);
        std::size_t mark = next_mark(at);
        if (opening_ < mark)
            return opening_ + 1;
        if (mark == seq::scan::none)
            return lines_.size();
        const char* newline = seq::sys::find_last(lines_.data() + at, '\n', mark - at);
        return static_cast<std::size_t>(newline - lines_.data()) + 1;
    }

    // The first designator mark at or after `at`, which never goes back.
    // No designator takes in a byte of a line end, so the marks are
    // searched for in the run, and searched for again only once the lines
    // looked at have passed the one found last: the mark of a picture line
    // is mostly known before the line is looked at.
    std::size_t next_mark(std::size_t at) {
        if (mark_ < at)
            mark_ = seq::scan::next_designator_mark(lines_, at);
        return mark_;
    }

    const Run& run_;
    std::string_view lines_;
    seq::Writer& out_;
    std::size_t kept_ = 0;
    std::size_t opening_ = 0;
    std::size_t mark_;
};

} // namespace

void remove_pictures(const Run& run, seq::Writer& out) {
    PictureRemoval(run, out).remove();
}

} // namespace callmorph
