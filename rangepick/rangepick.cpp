// The command line, the checks on the range, the report, and the run that
// puts the stages together.

#include "rangepick.hpp"

#include <cstdint>
#include <string>

#include "sequence.hpp"

namespace rangepick {

namespace {

constexpr std::string_view usage_lines[] = {
    "  rangepick [-t|-q|-tq|-qt] start_seq_no,end_seq_no filename\n",
    "  rangepick [-t|-q|-tq|-qt] M-61,M-30 filename\n",
    "  '$' or 'M' in seq_no means last number of sequence\n",
    "  start_seq_no or end_seq_no can be empty (defualt: 1,M)\n",
    "  -t option looks sequence's header for sequence number\n",
    "  -q option for quiet mode (no message)\n",
    "  env QUIET_RANGEPICK=1, same as -q option\n",
};

// What the command line asks for.
struct Arguments {
    std::string_view range_text;
    std::string filename;    // the input file; empty when none was named
    bool t_opt_flag = false; // the numbers of the range are title numbers
    bool q_opt_flag = false; // no report
    bool c_opt_flag = false; // the selected sequences go to standard output
    bool list = false;       // list the sequences of the file instead
};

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

// A single argument: a request for the usage text or the version, or the
// range, with the file name typed at the prompt.
std::optional<Arguments> read_single_argument(std::string_view arg, seq::Streams& io) {
    if (arg == "-h" || arg == "-help") {
        std::string usage(version_text);
        usage += " usage:\n";
        for (std::string_view line : usage_lines)
            usage += line;
        io.err.text(usage);
        return std::nullopt;
    }
    if (arg == "-v") {
        io.err.text(std::string(version_text) + "\n");
        return std::nullopt;
    }
    if (arg.starts_with('-')) {
        io.err.warn("wrong option " + std::string(arg) + ", aborted");
        return std::nullopt;
    }
    io.err.text(std::string(io.err.program()) + ": type in input file name: ");
    return Arguments{arg, read_word(io.in)};
}

// The option that comes first of three arguments: "-" and any of the
// letters t, q and c, each at most once.
bool read_option(std::string_view option, Arguments& arguments, seq::Messages& err) {
    bool known = option.size() >= 2 && option[0] == '-';
    for (std::size_t i = 1; known && i < option.size(); ++i) {
        bool* flag = option[i] == 't'   ? &arguments.t_opt_flag
                     : option[i] == 'q' ? &arguments.q_opt_flag
                     : option[i] == 'c' ? &arguments.c_opt_flag
                                        : nullptr;
        known = flag != nullptr && !*flag;
        if (known)
            *flag = true;
    }
    if (!known) {
        err.warn("unknown option: " + std::string(option));
        return false;
    }
    return true;
}

// Empty after a message (or the usage text) that ends the run.
std::optional<Arguments> read_arguments(std::span<const std::string_view> args, seq::Streams& io) {
    switch (args.size()) {
    case 0:
        io.err.warn("need numbers and/or filename, aborted");
        return std::nullopt;
    case 1:
        return read_single_argument(args[0], io);
    case 2:
        if (args[0] == "-l")
            return Arguments{.range_text = {}, .filename = std::string(args[1]), .list = true};
        return Arguments{args[0], std::string(args[1])};
    case 3: {
        Arguments arguments{args[1], std::string(args[2])};
        if (!read_option(args[0], arguments, io.err))
            return std::nullopt;
        return arguments;
    }
    default:
        // Too many names (a pattern that matched several files): the first
        // argument is the range and no file name is taken.
        return Arguments{args[0], {}};
    }
}

// The checks on the resolved range; false after the message.
bool check_range(Range range, seq::Messages& err) {
    if (range.start > range.end) {
        err.warn("start sequence number is greater than end sequence number, aborted");
        return false;
    }
    if (range.start < 1 || range.end < 1) {
        err.warn("start/end number (" + number_text(range.start) + "/" + number_text(range.end) +
                 ") is not a positive number, aborted");
        return false;
    }
    return true;
}

} // namespace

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
    return run(args, env, io, FileCalls{});
}

int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io,
        const FileCalls& calls) {
    std::optional<Arguments> arguments = read_arguments(args, io);
    if (!arguments)
        return 1;
    const auto& [range_text, filename, t_opt_flag, q_opt_flag, c_opt_flag, list] = *arguments;
    if (list) {
        Input input(filename, io.err,
                    {.read_once = true, .standard_input = &io.in, .calls = calls});
        return list_sequences(input, io.out);
    }
    if (!check_range_text(range_text, io.err))
        return 1;

    // A range whose ends need no count is split in one pass, which counts
    // as it routes; the split then starts where the counting pass would.
    const bool one_pass = !needs_count(range_text, t_opt_flag);
    Input input(filename, io.err,
                {.read_once = one_pass, .standard_input = &io.in, .calls = calls});
    Split split(input, calls);
    std::int64_t dol_value = 0; // the number of sequences: the value of "$" and "M"
    PassResult counted = one_pass ? split.start() : cnv_dol_init(input, dol_value);
    if (counted == PassResult::failed)
        return 1;

    std::optional<Range> range = resolve_range(range_text, dol_value, t_opt_flag, input);
    if (!range || !check_range(*range, io.err))
        return 1;
    // The sequences after the range are counted for the report, and to see
    // whether the input changed since the counting pass.
    const bool reported = !q_opt_flag && !c_opt_flag && !env.get("QUIET_RANGEPICK").has_value();
    std::optional<CopyCounts> counts =
        split.route(*range, reported || !one_pass,
                    c_opt_flag ? Destination::standard_output : Destination::files);
    if (!counts)
        return 1;
    // An input that changed since it was counted has been split wrongly; the
    // report would not tell. Nothing of the split is in place yet.
    if (!one_pass && counts->sequences != dol_value) {
        input.report_changed();
        return 1;
    }
    if (!split.finish(io.out))
        return 1;
    if (reported)
        io.err.text(report(*range, counts->selected, counts->sequences, t_opt_flag));
    return 0;
}

} // namespace rangepick
