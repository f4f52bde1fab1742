#include "rangepick.hpp"

#include <cerrno>
#include <cstdint>

#include "io.hpp"
#include "sequence.hpp"
#include "system.hpp"

namespace rangepick {

namespace {

constexpr std::string_view program = "rangepick";

constexpr std::string_view usage_lines[] = {
    "  rangepick [-t|-q|-tq|-qt] start_seq_no,end_seq_no filename\n",
    "  rangepick [-t|-q|-tq|-qt] M-61,M-30 filename\n",
    "  '$' or 'M' in seq_no means last number of sequence\n",
    "  start_seq_no or end_seq_no can be empty (defualt: 1,M)\n",
    "  -t option looks sequence's header for sequence number\n",
    "  -q option for quiet mode (no message)\n",
    "  env QUIET_RANGEPICK=1, same as -q option\n",
};

// Writes one message line ("rangepick: ..." texts carry the name already).
void say(std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    seq::print_error(line);
}

void say_cannot_open(std::string_view name) {
    seq::warn(program, "can't open file: " + std::string(name));
}

std::string number_text(std::int64_t value) {
    return std::to_string(value);
}

// Reads one white-space-delimited word, as typed at the prompt.
std::string read_word(seq::LineReader& reader) {
    std::string word;
    std::string_view line;
    while (reader.next(line)) {
        std::size_t i = 0;
        while (i < line.size() && seq::is_number_space(line[i]))
            ++i;
        std::size_t begin = i;
        while (i < line.size() && !seq::is_number_space(line[i]))
            ++i;
        word.append(line.substr(begin, i - begin));
        // The word ends at white space; a line without a newline may go on.
        if (!word.empty() && i < line.size())
            break;
    }
    return word;
}

// The name of the output file that is the same file as the open input, or
// null when it is neither.
const char* output_named_by(int input) {
    seq::sys::FileInfo in_info;
    if (!seq::sys::describe(input, in_info))
        return nullptr;
    for (const char* name : {selected_name, others_name}) {
        seq::sys::FileInfo out_info;
        if (seq::sys::describe(std::string(name), out_info) && out_info.device == in_info.device &&
            out_info.inode == in_info.inode)
            return name;
    }
    return nullptr;
}

// The first line of a run of lines that starts at a line start.
std::string_view first_line_of(std::string_view lines) {
    return lines.substr(0, seq::next_line_start(lines, 0));
}

// True for the first line of an input that is a separator line only past a
// byte-order mark. The separator scans find form feeds at line starts, so
// such a line is counted, routed and numbered by hand.
bool is_marked_separator_line(std::string_view first_line) {
    return first_line.starts_with(seq::byte_order_mark) &&
           seq::is_separator_line(seq::past_byte_order_mark(first_line));
}

} // namespace

Input::~Input() {
    if (copy_ >= 0)
        seq::sys::close(copy_);
}

PassResult Input::open(int& fd) {
    if (copy_ >= 0) {
        if (!seq::sys::seek(copy_, 0)) {
            seq::report_read_error(program, name_, errno);
            return PassResult::failed;
        }
        fd = copy_;
        return PassResult::ok;
    }
    fd = seq::open_input(name_);
    if (fd < 0) {
        say_cannot_open(name_);
        return PassResult::cannot_open;
    }
    // A regular file can be read again; a directory fails at its first read,
    // which reports it. Anything else is read once, into the copy.
    seq::sys::FileInfo info;
    if (seq::sys::describe(fd, info) && (info.regular || info.directory))
        return PassResult::ok;
    PassResult copied = copy_once(fd);
    seq::sys::close(fd);
    fd = copy_;
    return copied;
}

PassResult Input::copy_once(int fd) {
    int copy = seq::sys::open_temporary();
    if (copy < 0) {
        seq::warn(program, "can't make a temporary copy of " + name_ + ": " + seq::reason(errno));
        return PassResult::failed;
    }
    for (;;) {
        bool write_failed = false;
        std::ptrdiff_t n = seq::sys::copy(fd, copy, 1 << 20, write_failed);
        if (n == 0)
            break;
        if (n < 0) {
            int error = errno;
            seq::sys::close(copy);
            if (write_failed)
                seq::warn(program,
                          "can't make a temporary copy of " + name_ + ": " + seq::reason(error));
            else
                seq::report_read_error(program, name_, error);
            return PassResult::failed;
        }
    }
    if (!seq::sys::seek(copy, 0)) {
        seq::warn(program, "can't make a temporary copy of " + name_ + ": " + seq::reason(errno));
        seq::sys::close(copy);
        return PassResult::failed;
    }
    copy_ = copy;
    return PassResult::ok;
}

void Input::done(int fd) {
    if (fd != copy_)
        seq::sys::close(fd);
}

PassResult cnv_dol_init(Input& input, std::int64_t& dol_value) {
    dol_value = 0;
    int fd = -1;
    if (PassResult opened = input.open(fd); opened != PassResult::ok)
        return opened;
    std::int64_t count = 1;
    int error = 0;
    {
        seq::LineReader in(fd);
        bool first = true;
        std::string_view lines;
        while (in.next_lines(lines)) {
            if (first && is_marked_separator_line(first_line_of(lines)))
                ++count;
            first = false;
            count += seq::count_separator_lines(lines);
        }
        error = in.error();
    }
    input.done(fd);
    if (error != 0) {
        seq::report_read_error(program, input.name(), error);
        return PassResult::failed;
    }
    dol_value = count;
    return PassResult::ok;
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
    int fd = -1;
    switch (input.open(fd)) {
    case PassResult::ok:
        break;
    case PassResult::cannot_open:
        return 1;
    case PassResult::failed:
        return std::nullopt;
    }
    std::int64_t ordinal = 0;
    int position = 0;
    bool title_pending = false;
    bool first = true;
    std::optional<std::int64_t> found = 0;
    int error = 0;
    {
        seq::LineReader in(fd);
        std::string_view line;
        while (in.next(line)) {
            bool separator = seq::is_separator_line(first ? seq::past_byte_order_mark(line) : line);
            if (first || separator) {
                // A separator line that opens the file closes an empty first
                // sequence, just as the counting pass sees it.
                ordinal += (first && separator) ? 2 : 1;
                first = false;
                position = 0;
                title_pending = true;
                continue;
            }
            if (!title_pending || ++position != 2)
                continue;
            title_pending = false;
            std::string_view title = seq::text_of(line);
            std::size_t space = title.rfind(' ');
            if (space == std::string_view::npos) {
                std::string message = "rangepick: -t opt tile line error: ";
                message.append(title);
                say(message);
                found = ordinal;
                break;
            }
            if (seq::plain_number(title.substr(space + 1)) == number) {
                found = ordinal;
                break;
            }
        }
        error = in.error();
    }
    input.done(fd);
    if (error != 0) {
        seq::report_read_error(program, input.name(), error);
        return std::nullopt;
    }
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

std::string_view check_range_characters(std::string_view text) {
    int commas = 0;
    for (char c : text) {
        if (c == ',') {
            if (++commas == 2)
                return "rangepick: argument has 2 ',' characters, aborted";
        } else if (!seq::is_digit(c) && c != '$' && c != 'M' && c != '-') {
            return "rangepick: argument has unexpected characer(s), aborted";
        }
    }
    return {};
}

namespace {

// How many separator lines after the start of sequence `ordinal` route like
// the sequences on both sides of them: up to the last one before the range,
// up to the last one inside it, or all of them after it.
std::int64_t separators_within(std::int64_t ordinal, Range range) {
    if (ordinal < range.start)
        return range.start - 1 - ordinal;
    if (ordinal <= range.end)
        return range.end - ordinal;
    return INT64_MAX;
}

// The separator line that comes after `skip` others, as
// seq::find_separator_line finds it, but counting the first line of the
// input too when `marked_first` tells that it is a separator line past a
// byte-order mark.
std::size_t find_separator_line(std::string_view lines, std::size_t from, std::int64_t& skip,
                                bool marked_first) {
    if (marked_first && from == 0) {
        if (skip <= 0)
            return 0;
        --skip;
        from = seq::next_line_start(lines, 0);
    }
    return seq::find_separator_line(lines, from, skip);
}

} // namespace

CopyCounts copy_sequences(seq::LineReader& in, seq::Writer& selected, seq::Writer& others,
                          Range range) {
    // The leading blank line goes to the file that does not receive sequence
    // 1 and takes the end of the input's first line, so it waits for it.
    seq::Writer& leading = range.start == 1 ? others : selected;
    bool first = true;
    std::int64_t ordinal = 1;
    std::int64_t count = 0;
    bool inside = false;
    auto in_range = [&] { return ordinal >= range.start && ordinal <= range.end; };
    std::string_view lines;
    while (in.next_lines(lines)) {
        bool marked_first = false;
        if (first) {
            first = false;
            std::string_view first_line = first_line_of(lines);
            leading.put(seq::LineEnds().of(first_line));
            marked_first = is_marked_separator_line(first_line);
        }
        // Only separator lines are looked at alone; the bytes between two
        // changes of destination go out in one piece, however many
        // sequences they hold.
        std::size_t span = 0; // first byte not yet written or dropped
        std::size_t pos = 0;  // first byte not yet routed
        seq::Writer* target = nullptr;
        auto emit = [&] {
            if (target != nullptr && pos > span)
                target->put(lines.substr(span, pos - span));
            span = pos;
        };
        auto send = [&](std::size_t end, seq::Writer* to) {
            if (to != target) {
                emit();
                target = to;
            }
            pos = end;
        };
        while (pos < lines.size()) {
            // Separator lines that go where the sequences around them go are
            // passed over in bulk; only those at the edges of the range are
            // looked at one by one.
            std::int64_t skip = separators_within(ordinal, range);
            std::int64_t left = skip;
            std::size_t at = find_separator_line(lines, pos, left, marked_first);
            std::int64_t passed = skip - left;
            std::size_t run_end = at == lines.npos ? lines.size() : at;
            if (run_end > pos) {
                inside = in_range();
                send(run_end, inside ? &selected : &others);
            }
            ordinal += passed;
            if (inside)
                count += passed;
            if (at == lines.npos)
                break;
            std::size_t line_end = seq::next_line_start(lines, at);
            inside = in_range();
            ++ordinal;
            if (!inside) {
                send(line_end, &others);
                continue;
            }
            ++count;
            if (ordinal <= range.end) {
                send(line_end, &selected);
            } else {
                // The separator line that closes the range goes nowhere.
                send(at, nullptr);
                pos = span = line_end;
            }
        }
        emit();
    }
    if (first)
        leading.put(seq::newline);
    // The sequence still open at the end is counted when it lies inside the
    // range; the empty one after the separator that closes the range is not.
    if (inside && ordinal <= range.end)
        ++count;
    return {count, ordinal};
}

std::string report(Range range, std::int64_t selected, std::int64_t dol_value, bool t_opt_flag) {
    std::string text = "00reader.txt is created";
    if (t_opt_flag)
        text += ", start-end: " + number_text(range.start) + "-" + number_text(range.end) + ", " +
                number_text(selected) + " from " + number_text(dol_value) + " sequence(s)\n";
    else
        text +=
            " (" + number_text(selected) + " from " + number_text(dol_value) + " sequence(s))\n";
    text += "0Xreader.txt is created (" + number_text(dol_value - selected) + " from " +
            number_text(dol_value) + " sequence(s))\n";
    text += "Thank you for using " + std::string(version_text) + ", Tavrin.\n";
    return text;
}

int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io) {
    const bool quiet = env.get("QUIET_RANGEPICK").has_value();
    bool t_opt_flag = false;
    bool q_opt_flag = false;
    std::string filename;
    std::string_view range_text;

    switch (args.size()) {
    case 0:
        say("rangepick: need numbers and/or filename, aborted");
        return 1;
    case 1: {
        const std::string_view arg = args[0];
        if (arg == "-h" || arg == "-help") {
            std::string usage(version_text);
            usage += " usage:\n";
            for (std::string_view line : usage_lines)
                usage += line;
            seq::print_error(usage);
            return 1;
        }
        if (arg == "-v") {
            say(version_text);
            return 1;
        }
        if (!arg.empty() && arg[0] == '-') {
            say("rangepick: wrong option " + std::string(arg) + ", aborted");
            return 1;
        }
        range_text = arg;
        seq::print_error("rangepick: type in input file name: ");
        filename = read_word(io.in);
        break;
    }
    case 2:
        range_text = args[0];
        filename = args[1];
        break;
    case 3: {
        const std::string_view option = args[0];
        if (option == "-t") {
            t_opt_flag = true;
        } else if (option == "-q") {
            q_opt_flag = true;
        } else if (option == "-tq" || option == "-qt") {
            t_opt_flag = q_opt_flag = true;
        } else {
            say("rangepick: unknown option: " + std::string(option));
            return 1;
        }
        range_text = args[1];
        filename = args[2];
        break;
    }
    default:
        // Too many names (a pattern that matched several files): the first
        // argument is the range and no file name is taken.
        range_text = args[0];
        break;
    }

    if (range_text.size() >= 2048) {
        say("rangepick: string length of argument is too large, aborted");
        return 1;
    }
    if (std::string_view message = check_range_characters(range_text); !message.empty()) {
        say(message);
        return 1;
    }

    Input input(filename);
    std::int64_t dol_value = 0;
    if (cnv_dol_init(input, dol_value) == PassResult::failed)
        return 1;
    std::optional<Range> resolved = resolve_range(range_text, dol_value, t_opt_flag, input);
    if (!resolved)
        return 1;
    Range range = *resolved;
    if (range.start > range.end) {
        say("rangepick: start sequence number is greater than end sequence number, aborted");
        return 1;
    }
    if (range.start < 1 || range.end < 1) {
        say("rangepick: start/end number (" + number_text(range.start) + "/" +
            number_text(range.end) + ") is not a positive number, aborted");
        return 1;
    }

    int in_fd = -1;
    if (input.open(in_fd) != PassResult::ok)
        return 1;
    // Opening the outputs empties them: an input that is one of them would be
    // destroyed before it is read.
    if (const char* output = output_named_by(in_fd)) {
        input.done(in_fd);
        say(std::string("rangepick: input file is output file ") + output + ", aborted");
        return 1;
    }
    int selected_fd = seq::open_output(selected_name);
    if (selected_fd < 0) {
        input.done(in_fd);
        say_cannot_open(selected_name);
        return 1;
    }
    seq::Writer selected(selected_fd, true);
    int others_fd = seq::open_output(others_name);
    if (others_fd < 0) {
        input.done(in_fd);
        say_cannot_open(others_name);
        return 1;
    }
    seq::Writer others(others_fd, true);

    CopyCounts counts;
    int read_error = 0;
    {
        seq::LineReader in(in_fd);
        counts = copy_sequences(in, selected, others, range);
        read_error = in.error();
    }
    input.done(in_fd);

    bool written = true;
    for (auto [writer, name] : {std::pair{&selected, selected_name}, {&others, others_name}}) {
        if (!writer->close()) {
            seq::warn(program,
                      std::string("write error: ") + name + ": " + seq::reason(writer->error()));
            written = false;
        }
    }
    if (read_error != 0) {
        seq::report_read_error(program, filename, read_error);
        return 1;
    }
    if (!written)
        return 1;
    // An input that changed since it was counted has been split wrongly; the
    // report would not tell.
    if (counts.sequences != dol_value) {
        say("rangepick: " + filename + " changed between its readings, aborted");
        return 1;
    }
    if (!quiet && !q_opt_flag)
        seq::print_error(report(range, counts.selected, dol_value, t_opt_flag));
    return 0;
}

} // namespace rangepick
