// The heads of the sequences: the date line and the title line of each, as
// the title lookup reads them and the listing shows them.

#include <cstdint>
#include <string>

#include "line.hpp"
#include "rangepick.hpp"
#include "sequence.hpp"

namespace rangepick {

// Hands out the head of the sequence that is open, unless it was handed out
// already.
bool SequenceHeads::take(SequenceHead& head) {
    if (given_)
        return false;
    given_ = true;
    head.ordinal = ordinal_;
    head.date_line.reset();
    head.title_line.reset();
    if (position_ >= 1)
        head.date_line = std::string_view(date_);
    return true;
}

bool SequenceHeads::next(SequenceHead& head) {
    for (;;) {
        if (pos_ == lines_.size()) {
            if (ended_ || !in_.next_lines(lines_)) {
                // The last sequence, should its head still be due; an empty
                // input holds one sequence too. After a read error, none.
                ended_ = true;
                lines_ = {};
                pos_ = 0;
                return in_.error() == 0 && take(head);
            }
            pos_ = 0;
        }
        std::size_t end = seq::next_line_start(lines_, pos_);
        std::string_view line = lines_.substr(pos_, end - pos_);
        if (first_) {
            // The first line opens sequence 1, and when it is a separator
            // line it closes it at once: sequence 1 is then empty.
            first_ = false;
            pos_ = end;
            first_line_end_ = seq::LineEnds().of(line);
            if (seq::is_separator_line(seq::past_byte_order_mark(line))) {
                take(head);
                ++ordinal_;
                given_ = false;
                return true;
            }
            continue;
        }
        if (seq::is_separator_line(line)) {
            pos_ = end;
            bool due = take(head);
            ++ordinal_;
            position_ = 0;
            given_ = false;
            if (due)
                return true;
            continue;
        }
        if (given_) {
            // The rest of a sequence whose head is out: on to the next
            // separator line.
            std::size_t separator = seq::find_separator_line(lines_, pos_);
            pos_ = separator == std::string_view::npos ? lines_.size() : separator;
            continue;
        }
        pos_ = end;
        if (position_ == 0) {
            date_.assign(line);
            position_ = 1;
            continue;
        }
        take(head);
        head.title_line = line;
        return true;
    }
}

std::optional<std::int64_t> title_number(std::string_view title) {
    std::size_t space = title.rfind(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    return seq::plain_number(title.substr(space + 1));
}

int list_sequences(Input& input, seq::Writer& out) {
    Reading reading(input);
    if (reading.opened() != PassResult::ok)
        return 1;
    SequenceHeads heads(reading.in());
    SequenceHead head;
    while (heads.next(head)) {
        out.put_number(head.ordinal);
        out.put('\t');
        if (head.title_line)
            if (std::optional<std::int64_t> number = title_number(seq::text_of(*head.title_line)))
                out.put_number(*number);
        out.put('\t');
        if (head.date_line)
            out.put(seq::text_of(*head.date_line));
        out.put('\t');
        if (head.title_line)
            out.put(seq::text_of(*head.title_line));
        out.put(heads.first_line_end());
    }
    return reading.end() == PassResult::ok ? 0 : 1;
}

} // namespace rangepick
