// "add1": the first line of the input with one added to the number at its
// end, as a title line is numbered on.

#include <cstdint>
#include <string>

#include "callmorph.hpp"
#include "line.hpp"
#include "sequence.hpp"

namespace callmorph {

std::string add_one(std::string_view line) {
    if (line.empty())
        return {};
    std::size_t space = line.rfind(' ');
    std::size_t start = space == std::string_view::npos ? 0 : space + 1;
    std::int64_t value = seq::plain_number(line.substr(start));
    if (value != INT64_MAX)
        ++value;
    std::string result(line.substr(0, start));
    result += std::to_string(value);
    return result;
}

// The line keeps its end; a line without one is the only line, and gets a
// newline. A byte-order mark at its start stays there, before the number
// text of a line without a space.
int add_one_to_first_line(seq::LineReader& in, seq::Writer& out) {
    std::string_view raw;
    if (!in.next(raw))
        return 1;
    seq::Line first(raw);
    std::string_view text = seq::past_byte_order_mark(first.text);
    out.put(first.text.substr(0, first.text.size() - text.size()));
    out.put(add_one(text));
    out.put(first.has_end() ? first.end : seq::newline);
    return 0;
}

} // namespace callmorph
