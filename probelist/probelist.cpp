#include "probelist.hpp"

#include <string>

#include "help.hpp"
#include "line.hpp"
#include "named_input.hpp"
#include "sequence.hpp"
#include "system.hpp"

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

bool is_sequence_file(int fd) {
    char head[head_length];
    std::size_t got = 0;
    while (got < head_length) {
        std::ptrdiff_t n = seq::sys::read(fd, head + got, head_length - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return is_sequence_head(std::string_view(head, got));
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
    std::string path; // the name at hand, as the system wants it
    bool missing = false;
    bool listed = false;
    for (std::string_view name : args) {
        bool hit = false;
        if (seq::names_standard_input(name)) {
            hit = is_sequence_file(io.in);
        } else {
            // Only a file's first bytes decide, so they are all that is read:
            // no reader is set up and nothing is mapped, as a listing of
            // thousands of small files is mostly opening and closing them.
            path.assign(name);
            int fd = seq::sys::open_input(path);
            if (fd < 0) {
                io.out.put("File ");
                io.out.put(name);
                io.out.put(" not exist\n");
                missing = true;
                continue;
            }
            hit = is_sequence_file(fd);
            seq::sys::close(fd);
        }
        if (!hit)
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
