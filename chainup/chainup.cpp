#include "chainup.hpp"

#include "help.hpp"
#include "named_input.hpp"
#include "sequence.hpp"

namespace chainup {

void Joiner::write_leading_blank_line(std::string_view end) {
    if (leading_written_)
        return;
    out_.put(end);
    leading_written_ = true;
}

FileEnd Joiner::append(seq::LineReader& in, bool separator_first) {
    std::string_view lines;
    if (!in.next(lines)) {
        if (in.error() != 0)
            return FileEnd::read_error;
        write_leading_blank_line(seq::newline);
        return FileEnd::no_first_line;
    }
    // The leading blank line of the output takes the end of the first line
    // of the first file read: a newline when that line has none.
    write_leading_blank_line(ends_.of(lines));
    // Tests on the first line of a file look past a byte-order mark.
    bool first_of_file = true;
    if (seq::is_lone_newline(seq::past_byte_order_mark(lines))) {
        ends_.note(lines);
        if (!in.next(lines))
            return in.error() != 0 ? FileEnd::read_error : FileEnd::no_second_line;
        first_of_file = false;
    }

    // The separator takes the end of the line it comes before, or of the
    // most recent line read that had one.
    if (separator_first)
        write_separator(ends_.of(lines));
    return copy_lines(in, lines, first_of_file);
}

void Joiner::write_separator(std::string_view end) {
    if (!out_.at_line_start())
        out_.put(end);
    out_.put('\f');
    out_.put(end);
}

FileEnd Joiner::copy_lines(seq::LineReader& in, std::string_view lines, bool first_of_file) {
    // Only the last line of a file can be dropped, and only when it is a
    // separator line. So lines go out in whole runs as they are read, except
    // a separator line that ends a run: it waits until more lines show that
    // it is not the last.
    bool holding = false;
    do {
        if (holding) {
            out_.put(held_);
            holding = false;
        }
        ends_.note(lines);
        std::size_t last = seq::last_line_start(lines);
        std::string_view last_line = lines.substr(last);
        if (first_of_file)
            last_line = seq::past_byte_order_mark(last_line);
        first_of_file = false;
        if (seq::is_separator_line(last_line)) {
            out_.put(lines.substr(0, last));
            held_.assign(lines.substr(last));
            holding = true;
        } else {
            out_.put(lines);
        }
    } while (in.next_lines(lines));
    return in.error() != 0 ? FileEnd::read_error : FileEnd::done;
}

namespace {

constexpr std::string_view help_text =
    "Usage: chainup [FILE]...\n"
    "       chainup --help | --version\n"
    "Joins sequence files into one on standard output: one leading blank line,\n"
    "then each FILE without its own leading blank line and closing separator\n"
    "line, with a separator line before every file but the first. A FILE - is\n"
    "standard input, read on from where it stands (./- names a file called -).\n"
    "  --help     this text\n"
    "  --version  the version of the suite\n";

} // namespace

int run(std::span<const std::string_view> args, const seq::Environment&, seq::Streams& io) {
    if (std::optional<int> status = seq::answer_help_or_version(args, help_text, io))
        return *status;
    // Every argument names a file, also one that begins with a minus sign;
    // "-" alone is standard input, read on from where it stands.
    Joiner join(io.out);
    int status = 0;
    for (std::size_t k = 0; k < args.size(); ++k) {
        seq::NamedInput input(args[k], io.in);
        if (!input.opened()) {
            io.err.text("Can't open file: " + input.name() + "\n");
            status = 1;
            continue;
        }
        FileEnd end = join.append(input.reader(), k > 0);
        int error = input.reader().error();
        input.close();
        switch (end) {
        case FileEnd::done:
            break;
        case FileEnd::no_first_line:
            io.err.text("Can't get 1st line\n");
            return 2;
        case FileEnd::no_second_line:
            io.err.text("Can't get 2nd line\n");
            return 3;
        case FileEnd::read_error:
            io.err.read_error(input.name(), error);
            status = 1;
            break;
        }
    }
    join.finish();
    return status;
}

} // namespace chainup
