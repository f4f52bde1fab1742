// The range text: its checks, its resolution into start and end ordinals,
// and the lookup of title numbers.

#include <cstdint>
#include <string>

#include "line.hpp"
#include "rangepick.hpp"
#include "sequence.hpp"

namespace rangepick {

namespace {

// The message for a range text made of other bytes than digits, "$", "M",
// "-" and one comma, naming the first offence; empty when there is none.
std::string_view character_fault(std::string_view text) {
    int commas = 0;
    for (char c : text) {
        if (c == ',') {
            if (++commas == 2)
                return "argument has 2 ',' characters, aborted";
        } else if (!seq::is_digit(c) && c != '$' && c != 'M' && c != '-') {
            return "argument has unexpected characer(s), aborted";
        }
    }
    return {};
}

// True when a title matches `number`: the plain number after its last space
// equals it. A title without a space is reported and taken as a match.
bool title_matches(std::string_view title, std::int64_t number, seq::Messages& err) {
    std::optional<std::int64_t> found = title_number(title);
    if (!found) {
        err.warn("-t opt tile line error: " + std::string(title));
        return true;
    }
    return *found == number;
}

// The ordinal of the first sequence whose title line matches `number`, or 0.
std::int64_t find_title(seq::LineReader& in, std::int64_t number, seq::Messages& err) {
    SequenceHeads heads(in);
    SequenceHead head;
    while (heads.next(head))
        if (head.title_line && title_matches(seq::text_of(*head.title_line), number, err))
            return head.ordinal;
    return 0;
}

} // namespace

bool check_range_text(std::string_view text, seq::Messages& err) {
    if (text.size() >= 2048) {
        err.warn("string length of argument is too large, aborted");
        return false;
    }
    std::string_view fault = character_fault(text);
    if (!fault.empty())
        err.warn(fault);
    return fault.empty();
}

bool needs_count(std::string_view text, bool t_opt_flag) {
    return t_opt_flag || text.find_first_of("$M") != std::string_view::npos || text.ends_with(',');
}

std::int64_t piece_value(std::string_view piece, std::int64_t dol_value) {
    if (piece.empty() || (piece[0] != '$' && piece[0] != 'M'))
        return seq::plain_number(piece);
    if (piece.size() < 3 || piece[1] != '-' || !seq::is_digit(piece[2]))
        return dol_value;
    // The offset is never negative; far below the range, the value clamps.
    std::int64_t offset = seq::plain_number(piece.substr(2));
    return dol_value < INT64_MIN + offset ? INT64_MIN : dol_value - offset;
}

std::optional<std::int64_t> search_seq_no(Input& input, std::int64_t number) {
    Reading reading(input);
    switch (reading.opened()) {
    case PassResult::ok:
        break;
    case PassResult::cannot_open:
        return 1;
    case PassResult::failed:
        return std::nullopt;
    }
    std::int64_t found = find_title(reading.in(), number, input.err());
    if (reading.end() == PassResult::failed)
        return std::nullopt;
    return found;
}

std::optional<Range> resolve_range(std::string_view text, std::int64_t dol_value, bool t_opt_flag,
                                   Input& input) {
    using Number = std::optional<std::int64_t>;
    std::size_t comma = text.find(',');
    auto lookup = [&](std::int64_t number) {
        return t_opt_flag ? search_seq_no(input, number) : Number(number);
    };
    auto in_range = [](Number start, Number end) -> std::optional<Range> {
        if (!start || !end)
            return std::nullopt;
        return Range{*start, *end};
    };

    if (comma == std::string_view::npos)
        return in_range(1, lookup(piece_value(text, dol_value)));
    std::string_view before = text.substr(0, comma);
    std::string_view after = text.substr(comma + 1);
    // An empty start means the first sequence and an empty end the last; a
    // comma alone therefore selects everything.
    if (before.empty() && after.empty())
        return Range{1, dol_value};
    if (before.empty())
        return in_range(1, lookup(piece_value(after, dol_value)));
    Number start = lookup(piece_value(before, dol_value));
    if (!start)
        return std::nullopt;
    if (after.empty())
        return Range{*start, dol_value};
    return in_range(start, lookup(piece_value(after, dol_value)));
}

} // namespace rangepick
