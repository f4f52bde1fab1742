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

// Only the first line of the run and the lines that a scan points at are
// looked at: those that open with a byte that may begin an empty line or a
// dots line, and those that hold a designator. The lines kept between two
// dropped ones go out in one piece.
void remove_pictures(const Run& run, seq::Writer& out) {
    std::string_view lines = run.lines;
    const std::size_t n = lines.size();
    // The designator marks of the run tell the picture lines; no designator
    // takes in a byte of a line end.
    auto marks = seq::scan::designator_marks_of(lines);
    std::size_t kept = 0;
    // Looks at the line that starts at `start` and drops it when it must
    // go; returns the offset of its newline, or n.
    auto look_at = [&](std::size_t start) {
        std::size_t newline = std::min(seq::scan::next_newline(lines, start), n);
        std::string_view text = run.text_at(start, newline);
        if (is_empty_text(text, start == 0 && run.opens_input) || is_dots_line(text) ||
            marks.next(start) < newline) {
            run.put(out, kept, start);
            kept = newline < n ? newline + 1 : n;
        }
        return newline;
    };
    // The next line opening found, searched for again only once the lines
    // looked at have reached it (it cannot be the newline a look ended at).
    std::size_t opening = 0;
    std::size_t at = look_at(0);
    while (at < n) {
        // Pictures come as runs of such lines: the next one is tried first.
        if (at + 1 < n && may_open_removed_line(lines[at + 1])) {
            at = look_at(at + 1);
            continue;
        }
        if (opening <= at)
            opening = seq::scan::next_line_opening_with(lines, at, removed_line_openings);
        std::size_t mark = marks.next(at);
        if (opening < mark) {
            at = look_at(opening + 1);
        } else if (mark != seq::scan::none) {
            const char* newline = seq::sys::find_last(lines.data() + at, '\n', mark - at);
            at = look_at(static_cast<std::size_t>(newline - lines.data()) + 1);
        } else {
            break;
        }
    }
    if (kept < n)
        run.put_rest(out, kept);
}

} // namespace callmorph
