#include "tallyup.hpp"

#include <cerrno>
#include <cstdint>
#include <optional>

#include "help.hpp"
#include "named_input.hpp"
#include "sequence.hpp"

namespace tallyup {

namespace {

constexpr std::string_view help_text =
    "Usage: tallyup FILE\n"
    "       tallyup -h | --help | --version\n"
    "Writes the sequence file FILE to standard output with the title line of\n"
    "every sequence (the line after a date line) renumbered: the text after its\n"
    "last space becomes a running number. FILE - is standard input (./- names a\n"
    "file called -).\n"
    "  -h         the short help text, on standard error\n"
    "  --help     this text\n"
    "  --version  the version of the suite\n"
    "Environment:\n"
    "  TALLYUP_START_NUMBER  the first number (default 1)\n"
    "  TALLYUP_LABEL         when not empty, each title becomes thirteen spaces,\n"
    "                        the label and the number\n";

std::string short_help_text() {
    std::string text = "tallyup [-h|filename] (";
    text.append(Ver).append(")\n");
    text.append("  -h: print this help message\n"
                "  read sequences from filename file\n"
                "  re-number sequence number from 1 (default)\n"
                "  output to stdout (standard output)\n"
                "  env TALLYUP_LABEL used for label characters, such as:\n"
                "  TALLYUP_LABEL=\"easy c1\" tallyup tmp1 > tmp2\n"
                "  env TALLYUP_START_NUMBER used for start number, such as:\n"
                "  TALLYUP_START_NUMBER=\"12\" tallyup tmp1 > tmp2\n"
                "  TALLYUP_LABEL=\"easy c1\" TALLYUP_START_NUMBER=\"12\" tallyup tmp1 > tmp2\n");
    return text;
}

constexpr char thirteen_spaces[] = "             ";

// A renumbering under way: the running number and what is known of the
// lines passed. Lines come in runs; everything between two title lines goes
// out in one piece.
class Renumbering {
  public:
    Renumbering(seq::Writer& out, const Settings& settings)
        : out_(out), label_buf_(settings.label_buf), next_number_(settings.start_number) {}

    // Writes a run of whole lines with its title lines rewritten; false,
    // after "error this line N", when a title line has no text.
    bool write(std::string_view lines);

  private:
    std::size_t past_marked_date_line(std::string_view lines);
    std::size_t past_line(std::string_view lines, std::size_t at);
    void open_title();
    bool rewrite_title(std::string_view lines, std::size_t& at);

    seq::Writer& out_;
    std::string_view label_buf_;
    std::int64_t newlines_ = 0; // newlines before the line being looked at
    std::int64_t next_number_;  // the number the next date line gives out
    std::int64_t title_number_ = 0;
    bool title_pending_ = false; // the next line is a title line
    bool first_ = true;          // the next run begins with the first line of the input
    // A title without an end of its own takes the end of the line before it.
    // Only the last line of the input lacks an end, and the reader hands such
    // a line out as a run of its own: the end noted after the run before it
    // is the one it takes.
    seq::LineEnds ends_;
};

bool Renumbering::write(std::string_view lines) {
    std::size_t copied = 0; // bytes of the run already handed to out_
    std::size_t at = first_ ? past_marked_date_line(lines) : 0;
    first_ = false;
    while (at < lines.size()) {
        if (title_pending_) {
            out_.put(lines.substr(copied, at - copied));
            if (!rewrite_title(lines, at))
                return false;
            copied = at;
            continue;
        }
        at = seq::find_date_line(lines, at, newlines_);
        if (at == std::string_view::npos)
            break;
        at = past_line(lines, at);
        open_title();
    }
    out_.put(lines.substr(copied));
    ends_.note(lines);
    return true;
}

// The date line scan finds date lines at line starts; a first line that is
// one only past a byte-order mark is taken here. Returns where the scan
// begins.
std::size_t Renumbering::past_marked_date_line(std::string_view lines) {
    if (!lines.starts_with(seq::byte_order_mark) ||
        !seq::is_date_line(seq::past_byte_order_mark(lines)))
        return 0;
    open_title();
    return past_line(lines, 0);
}

// The start of the line after the one at `at`, counting its newline.
std::size_t Renumbering::past_line(std::string_view lines, std::size_t at) {
    std::size_t end = seq::next_line_start(lines, at);
    if (lines[end - 1] == '\n')
        ++newlines_;
    return end;
}

// A date line makes the next line a title with the next number, which stops
// at the top of its range instead of wrapping.
void Renumbering::open_title() {
    title_number_ = next_number_;
    if (next_number_ != INT64_MAX)
        ++next_number_;
    title_pending_ = true;
}

// Writes the title line at `at` rewritten and moves `at` past it.
bool Renumbering::rewrite_title(std::string_view lines, std::size_t& at) {
    title_pending_ = false;
    std::size_t end = seq::next_line_start(lines, at);
    std::string_view title = lines.substr(at, end - at);
    if (!tallyup_this_line(title, title_number_, label_buf_, out_, ends_.last())) {
        // The line number of the title line.
        std::int64_t line_no = newlines_ + 1;
        out_.put("error this line ");
        out_.put_number(line_no);
        out_.put('\n');
        return false;
    }
    if (title.back() == '\n')
        ++newlines_;
    at = end;
    // The rewritten title is tested too: a title that is itself a date line
    // keeps its weekday and makes the next line a title. Rewriting keeps
    // everything up to the last space, so it keeps a weekday's four bytes
    // and never makes new ones; a label puts spaces first, and no weekday is
    // left.
    if (label_buf_.empty() && seq::is_date_line(title))
        open_title();
    return true;
}

} // namespace

Settings settings_from(const seq::Environment& env) {
    Settings settings;
    if (std::optional<std::string_view> start = env.get("TALLYUP_START_NUMBER"))
        settings.start_number = seq::plain_number(*start);
    if (std::optional<std::string_view> label = env.get("TALLYUP_LABEL"))
        settings.label_buf = *label;
    return settings;
}

bool tallyup_this_line(std::string_view line, std::int64_t number, std::string_view label_buf,
                       seq::Writer& out, std::string_view end_if_none) {
    if (line.empty() || line[0] == '\0')
        return false;
    std::string_view end = seq::end_of(line);
    if (end.empty())
        end = end_if_none;
    if (!label_buf.empty()) {
        out.put(std::string_view(thirteen_spaces));
        out.put(label_buf);
        out.put(' ');
    } else {
        // A line end holds no space, so the last space of the line is the
        // last space of its text.
        std::size_t space = line.rfind(' ');
        if (space == std::string_view::npos) {
            // Nothing to replace: the line stays as it is, end or not.
            out.put(line);
            return true;
        }
        out.put(line.substr(0, space + 1));
    }
    out.put_number(number);
    // One or two bytes: put byte by byte, they cost no call.
    if (end.size() > 1)
        out.put(end.front());
    out.put(end.back());
    return true;
}

int renumber(seq::LineReader& in, seq::Writer& out, const Settings& settings) {
    Renumbering renumbering(out, settings);
    std::string_view lines;
    while (!out.failed() && in.next_lines(lines))
        if (!renumbering.write(lines))
            return 4;
    return in.error() == 0 ? 0 : 1;
}

int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io) {
    if (std::optional<int> status = seq::answer_help_or_version(args, help_text, io))
        return *status;
    if (args.empty()) {
        io.err.warn("missing file name, aborted");
        return 1;
    }
    if (args.size() > 1) {
        io.err.warn("only one file name, aborted");
        return 1;
    }
    if (args[0] == "-h") {
        io.err.text(short_help_text());
        return 0;
    }
    Settings settings = settings_from(env);
    seq::NamedInput input(args[0], io.in, 1 << 20);
    if (!input.opened()) {
        io.err.warn("can't open file: " + input.name());
        return 1;
    }
    int status = renumber(input.reader(), io.out, settings);
    if (status == 1)
        io.err.read_error(input.name(), input.reader().error());
    if (int error = input.close(); error != 0 && status == 0) {
        io.err.read_error(input.name(), error);
        status = 1;
    }
    return status;
}

} // namespace tallyup
