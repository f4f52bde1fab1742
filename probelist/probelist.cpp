#include "probelist.hpp"

#include <string>

#include "help.hpp"
#include "line.hpp"
#include "named_input.hpp"
#include "sequence.hpp"

namespace probelist {

bool is_sequence_head(std::string_view head) {
    // The leading blank line is nothing but its end, a newline or a CR LF,
    // after a byte-order mark when the file begins with one. So it is one or
    // two bytes long there, and no search for its end is needed.
    std::string_view rest = seq::past_byte_order_mark(head);
    std::string_view blank = rest.substr(0, 1);
    if (!seq::is_lone_newline(blank))
        blank = rest.substr(0, seq::cr_newline.size());
    if (!seq::is_lone_newline(blank))
        return false;
    // The test reads the first four bytes of the second line; a line end
    // among them never matches a weekday, so a short line fails as it should.
    rest.remove_prefix(blank.size());
    return seq::is_date_line(rest);
}

bool is_sequence_file(seq::LineReader& in) {
    // Taken as the reader hands it out, not line by line: a first line that
    // never ends (an endless stream without newlines) is never gathered.
    std::string head;
    std::string_view bytes;
    while (head.size() < head_length && in.next_block(bytes))
        head.append(bytes.substr(0, head_length - head.size()));
    return is_sequence_head(head);
}

namespace {

constexpr std::string_view help_text =
    "Usage: probelist [FILE]...\n"
    "       probelist --help | --version\n"
    "Lists each FILE that is a sequence file (its first line is blank, its\n"
    "second a date line) under the heading \"Following files are sequence\n"
    "file(s)\"; a file that cannot be opened gets \"File NAME not exist\". A FILE\n"
    "- is standard input, listed as - (./- names a file called -). Status: 0\n"
    "when a file is listed, 1 when none is, 2 when a file could not be opened.\n"
    "  --help     this text\n"
    "  --version  the version of the suite\n";

} // namespace

int run(std::span<const std::string_view> args, const seq::Environment&, seq::Streams& io) {
    if (std::optional<int> status = seq::answer_help_or_version(args, help_text, io))
        return *status;
    bool missing = false;
    bool listed = false;
    for (std::string_view name : args) {
        // A file is read a few bytes at a time, and no more of it is mapped
        // than the system must: only its first bytes decide.
        seq::NamedInput input(name, io.in, head_length, head_length);
        if (!input.opened()) {
            io.out.put("File ");
            io.out.put(name);
            io.out.put(" not exist\n");
            missing = true;
            continue;
        }
        if (!is_sequence_file(input.reader()))
            continue;
        if (!listed)
            io.out.put(heading);
        listed = true;
        io.out.put(name);
        io.out.put('\n');
    }
    if (missing)
        return 2;
    return listed ? 0 : 1;
}

} // namespace probelist
