// Range resolution (with and without title-number lookup), counting and
// copying of sequences.
//
// Input: one byte of flags (bit 0: numbers are title numbers; the rest pick
// the block size of the copying pass), the range text up to the first
// newline, then the content of the sequence file.
//
// Properties:
// - the range text check refuses exactly the texts that are too long or
//   have a stray byte or a second comma, and names the first offence;
// - the counting pass gives one more than the separator lines;
// - start and end are those the range forms define, and a title lookup
//   yields the ordinal the copying pass gives the matching sequence;
// - 00reader.txt and 0Xreader.txt together hold every input line exactly
//   once, in order, except only the separator line that closes the range,
//   plus the one line end written at the front: the end of the first input
//   line, CR LF or a newline (a newline when it has none);
// - a separator line begins with a form feed, on the first line also after a
//   UTF-8 byte-order mark, in all three passes alike;
// - a file whose lines all end in CR LF gives two files whose lines all do;
// - the selected count is the number of sequences inside the range, so the
//   two counts of the report add up to the number of sequences;
// - the whole program, whether it splits in one pass (plain numbers) or
//   after a counting pass, writes the same two files and reports those
//   counts;
// - the listing of the sequences, read from standard input, names every
//   sequence with the ordinal the copying pass gives it, and the first and
//   second lines after the line that opens it, which the lookup reads as
//   its date and title lines.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "fuzz_support.hpp"
#include "line_reader.hpp"
#include "program.hpp"
#include "rangepick.hpp"
#include "writer.hpp"

namespace {

using fuzz_support::split_lines;

bool is_separator(std::string_view line) {
    return !line.empty() && line[0] == '\f';
}

// The first line of a file is looked at past a byte-order mark.
std::string_view past_mark(std::string_view first_line) {
    if (first_line.substr(0, 3) == "\xEF\xBB\xBF")
        first_line.remove_prefix(3);
    return first_line;
}

bool is_separator_at(const std::vector<std::string_view>& lines, std::size_t k) {
    return is_separator(k == 0 ? past_mark(lines[0]) : lines[k]);
}

bool ends_in_crlf(std::string_view line) {
    return line.size() >= 2 && line.substr(line.size() - 2) == "\r\n";
}

// A line without its end: a newline, or a CR right before it.
std::string_view text_of(std::string_view line) {
    return ends_in_crlf(line) ? line.substr(0, line.size() - 2) : fuzz_support::body(line);
}

// The plain-number rule, clamped to the 64-bit range: the magnitude is
// summed without a sign and stops growing once past any 64-bit value.
std::int64_t plain(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::uint64_t beyond = std::uint64_t{1} << 63; // INT64_MAX + 1
    std::uint64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude =
            magnitude > beyond / 10 ? beyond : std::min(magnitude * 10 + (text[i] - '0'), beyond);
    if (negative)
        return magnitude == beyond ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    return magnitude == beyond ? INT64_MAX : static_cast<std::int64_t>(magnitude);
}

std::int64_t piece(std::string_view p, std::int64_t dol) {
    if (p.empty() || (p[0] != '$' && p[0] != 'M'))
        return plain(p);
    if (p.size() < 3 || p[1] != '-' || p[2] < '0' || p[2] > '9')
        return dol;
    std::int64_t offset = plain(p.substr(2)); // never negative
    return dol < INT64_MIN + offset ? INT64_MIN : dol - offset;
}

// The ordinal of each line as the copying pass sees it: 1 plus the separator
// lines before it.
std::vector<std::int64_t> ordinals(const std::vector<std::string_view>& lines) {
    std::vector<std::int64_t> result;
    std::int64_t ordinal = 1;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        result.push_back(ordinal);
        if (is_separator_at(lines, k))
            ++ordinal;
    }
    return result;
}

// The title lookup: the title line of a sequence is the second line after
// the line that opens it (the first line of the file, or a separator line).
std::int64_t lookup(const std::vector<std::string_view>& lines, std::int64_t number) {
    std::vector<std::int64_t> ordinal = ordinals(lines);
    int position = -1; // lines since the line that opened the sequence
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k == 0 || is_separator_at(lines, k)) {
            position = 0;
            continue;
        }
        if (position < 0 || ++position != 2)
            continue;
        position = -1;
        std::int64_t here = ordinal[k];
        std::string_view title = text_of(lines[k]);
        std::size_t space = title.rfind(' ');
        if (space == std::string_view::npos || plain(title.substr(space + 1)) == number)
            return here;
    }
    return 0;
}

std::optional<rangepick::Range> resolve(std::string_view text, std::int64_t dol, bool titles,
                                        const std::vector<std::string_view>& lines) {
    auto number = [&](std::int64_t n) { return titles ? lookup(lines, n) : n; };
    std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return rangepick::Range{1, number(piece(text, dol))};
    std::string_view before = text.substr(0, comma);
    std::string_view after = text.substr(comma + 1);
    if (before.empty() && after.empty())
        return rangepick::Range{1, dol};
    if (before.empty())
        return rangepick::Range{1, number(piece(after, dol))};
    std::int64_t start = number(piece(before, dol));
    if (after.empty())
        return rangepick::Range{start, dol};
    return rangepick::Range{start, number(piece(after, dol))};
}

// The listing: one line per sequence, with the first two lines after the
// line that opens it, each line ended as the first line of the file ends.
std::string listing(const std::vector<std::string_view>& lines, std::int64_t sequences) {
    std::vector<std::vector<std::string_view>> heads(static_cast<std::size_t>(sequences));
    std::int64_t ordinal = 1;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (is_separator_at(lines, k)) {
            ++ordinal;
            continue;
        }
        auto& head = heads[static_cast<std::size_t>(ordinal - 1)];
        if (k > 0 && head.size() < 2)
            head.push_back(text_of(lines[k]));
    }
    const std::string end = !lines.empty() && ends_in_crlf(lines[0]) ? "\r\n" : "\n";
    std::string text;
    for (std::int64_t o = 1; o <= sequences; ++o) {
        const auto& head = heads[static_cast<std::size_t>(o - 1)];
        text += std::to_string(o) + "\t";
        if (head.size() == 2 && head[1].rfind(' ') != std::string_view::npos)
            text += std::to_string(plain(head[1].substr(head[1].rfind(' ') + 1)));
        text += "\t";
        if (!head.empty())
            text += head[0];
        text += "\t";
        if (head.size() == 2)
            text += head[1];
        text += end;
    }
    return text;
}

std::string_view expected_verdict(std::string_view text) {
    if (text.size() >= 2048)
        return "rangepick: string length of argument is too large, aborted";
    int commas = 0;
    for (char c : text) {
        if (c == ',') {
            if (++commas == 2)
                return "rangepick: argument has 2 ',' characters, aborted";
        } else if (!((c >= '0' && c <= '9') || c == '$' || c == 'M' || c == '-')) {
            return "rangepick: argument has unexpected characer(s), aborted";
        }
    }
    return {};
}

// Standard error in a string.
struct Errors {
    std::string text;
    seq::Writer writer{&text};
    seq::Messages messages{writer, "rangepick"};
};

// The input file, in a private folder that lives only while one input is
// tried: libFuzzer ends without running exit handlers, so nothing is left
// to clean up when it stops.
class InputFile {
  public:
    explicit InputFile(std::string_view content) {
        FUZZ_CHECK(::mkdtemp(dir_) != nullptr, "cannot create a temporary folder");
        path_ = std::string(dir_) + "/input.txt";
        int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        FUZZ_CHECK(fd >= 0, "cannot write the input file");
        FUZZ_CHECK(::write(fd, content.data(), content.size()) ==
                       static_cast<ssize_t>(content.size()),
                   "cannot write the input file");
        ::close(fd);
    }
    ~InputFile() {
        ::unlink(path_.c_str());
        ::rmdir(dir_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    const std::string& path() const { return path_; }
    const char* folder() const { return dir_; }

  private:
    char dir_[32] = "/tmp/rangepick_fuzz.XXXXXX";
    std::string path_;
};

// The whole content of a file, which must exist.
std::string read_file(const char* name) {
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "an output file is missing");
    std::string content;
    char block[4096];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;)
        content.append(block, static_cast<std::size_t>(n));
    ::close(fd);
    return content;
}

// The whole program, run in the folder of the input: a range of plain
// numbers is split in the one pass that also counts, any other range after
// a counting pass; either way the two files hold what the model says and
// the report, after any messages of the title lookups, names the true counts.
void check_whole_run(const InputFile& file, std::string_view text, bool titles,
                     const std::string& want_selected, const std::string& want_others,
                     const std::string& want_report) {
    char previous[4096];
    FUZZ_CHECK(::getcwd(previous, sizeof previous) != nullptr, "cannot tell the current folder");
    FUZZ_CHECK(::chdir(file.folder()) == 0, "cannot enter the input's folder");
    std::vector<std::string_view> args;
    if (titles)
        args.push_back("-t");
    args.push_back(text);
    args.push_back("input.txt");
    seq::MemoryRun result = seq::run_in_memory(rangepick::run, "rangepick", args);
    std::string selected = read_file(rangepick::selected_name);
    std::string others = read_file(rangepick::others_name);
    ::unlink(rangepick::selected_name);
    ::unlink(rangepick::others_name);
    FUZZ_CHECK(::chdir(previous) == 0, "cannot go back to the folder it started in");
    FUZZ_CHECK(result.status == 0, "a run that splits the file failed");
    FUZZ_CHECK(result.err.ends_with(want_report), "the run gave the wrong report");
    FUZZ_CHECK(selected == want_selected, "the run wrote the wrong 00reader.txt");
    FUZZ_CHECK(others == want_others, "the run wrote the wrong 0Xreader.txt");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 1)
        return 0;
    const bool titles = bytes[0] & 1;
    const std::size_t chunk = fuzz_support::chunk_size(static_cast<std::uint8_t>(bytes[0] >> 1));
    std::string_view rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    std::size_t newline = rest.find('\n');
    if (newline == std::string_view::npos)
        return 0;
    std::string_view text = rest.substr(0, newline);
    std::string_view content = rest.substr(newline + 1);

    {
        Errors errors;
        const std::string_view verdict = expected_verdict(text);
        FUZZ_CHECK(rangepick::check_range_text(text, errors.messages) == verdict.empty(),
                   "the range text check let the wrong texts pass");
        FUZZ_CHECK(errors.text == (verdict.empty() ? "" : std::string(verdict) + "\n"),
                   "the range text check gave the wrong verdict");
        if (!verdict.empty())
            return 0;
    }

    std::vector<std::string_view> lines = split_lines(content);
    std::vector<std::int64_t> ordinal = ordinals(lines);
    const std::int64_t sequences =
        lines.empty() ? 1 : ordinal.back() + (is_separator_at(lines, lines.size() - 1) ? 1 : 0);

    {
        const std::vector<std::string_view> list_args = {"-l", "-"};
        seq::MemoryRun listed =
            seq::run_in_memory(rangepick::run, "rangepick", list_args, content, {}, chunk);
        FUZZ_CHECK(listed.status == 0 && listed.err.empty(), "the listing failed");
        FUZZ_CHECK(listed.out == listing(lines, sequences), "the listing names the wrong lines");
    }

    InputFile file(content);
    // Title lines without a space are reported on every lookup.
    Errors errors;
    rangepick::Input input(file.path(), errors.messages);
    std::int64_t dol_value = -1;
    FUZZ_CHECK(rangepick::cnv_dol_init(input, dol_value) == rangepick::PassResult::ok,
               "the counting pass failed on a readable file");
    std::optional<rangepick::Range> range =
        rangepick::resolve_range(text, dol_value, titles, input);
    FUZZ_CHECK(dol_value == sequences, "the counting pass miscounted the sequences");
    FUZZ_CHECK(range.has_value(), "resolution failed on a readable file");
    FUZZ_CHECK(*range == *resolve(text, dol_value, titles, lines),
               "resolution gave the wrong start or end");
    if (titles) {
        FUZZ_CHECK(range->start >= 0 && range->start <= sequences,
                   "a title lookup gave an ordinal outside the file");
    }
    const std::int64_t start = range->start;
    const std::int64_t end = range->end;
    if (start > end || start < 1)
        return 0; // refused by the range checks before anything is written

    auto in = seq::LineReader::from_memory(content, chunk);
    std::string selected, others;
    seq::Writer selected_out(&selected), others_out(&others);
    rangepick::CopyCounts counts = rangepick::copy_sequences(in, selected_out, others_out, *range);
    FUZZ_CHECK(counts.sequences == dol_value, "the copying pass met another number of sequences");
    std::int64_t count = counts.selected;
    FUZZ_CHECK(selected_out.close() && others_out.close(), "writing to a string failed");

    // Where each line belongs; the separator line that closes sequence end
    // goes nowhere.
    const std::string leading = !lines.empty() && ends_in_crlf(lines[0]) ? "\r\n" : "\n";
    std::string want_selected(start == 1 ? "" : leading);
    std::string want_others(start == 1 ? leading : "");
    std::size_t dropped = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        bool inside = ordinal[k] >= start && ordinal[k] <= end;
        if (inside && is_separator_at(lines, k) && ordinal[k] == end)
            dropped += lines[k].size();
        else
            (inside ? want_selected : want_others).append(lines[k]);
    }
    FUZZ_CHECK(selected.size() + others.size() + dropped == content.size() + leading.size(),
               "the outputs do not hold every input line exactly once");
    FUZZ_CHECK(selected == want_selected, "00reader.txt holds the wrong lines");
    FUZZ_CHECK(others == want_others, "0Xreader.txt holds the wrong lines");
    if (!lines.empty() && std::all_of(lines.begin(), lines.end(), ends_in_crlf)) {
        for (const std::string* out : {&selected, &others})
            for (std::string_view line : split_lines(*out))
                FUZZ_CHECK(ends_in_crlf(line), "a CR LF file gave a line without CR LF");
    }

    // Every sequence inside the range counts, except an empty last sequence
    // that the range starts with: no line of it is ever read.
    long long inside = std::max(0LL, std::min<long long>(end, sequences) - start + 1);
    bool last_is_empty = lines.empty() || is_separator_at(lines, lines.size() - 1);
    if (start == sequences && last_is_empty)
        inside = 0;
    FUZZ_CHECK(count == inside, "the selected count is not the number of sequences in range");
    FUZZ_CHECK(count >= 0 && sequences - count >= 0,
               "the two counts of the report do not add up to the number of sequences");
    check_whole_run(file, text, titles, want_selected, want_others,
                    rangepick::report(*range, inside, sequences, titles));
    return 0;
}
