// The line loop under every keyword, and the "add1" operation.
//
// Input: one byte that picks the keyword, one for the block sizes, one for a
// mixture of settings, then the text to filter.
//
// A line ends in a newline or in a CR before one; a line's text is the line
// without its end. Every line written goes out with its own end, a last line
// without one with the end of the line before it (a newline when there is
// none). The model below follows these rules on its own.
//
// Properties:
// - the fast paths taken for a single keyword write exactly what the
//   general line-by-line loop writes, for any mixture of settings too;
// - "heads", "sides", "all", "boys", "girls", the other head/side modes and
//   the partner modes applied twice give back the input, "mn1" and its boy
//   and girl forms after four passes;
// - "lower" changes no byte but a capital letter, only into its small
//   letter, leaves capitals only in picture designators, and is idempotent;
// - the number of lines, the length of each text and each line end never
//   change outside "rmpic" and "join"; "join" drops only empty lines that
//   follow an empty line; "rmpic" keeps exactly the lines without a picture
//   designator that are neither empty nor dots lines, unchanged (a
//   byte-order mark at the start of the input does not keep a first line
//   from being empty);
// - "add1" keeps everything up to the last space and adds one, without
//   overflow, to the number after it, and keeps the first line's end;
// - the input with every line end written as CR LF gives the output with
//   every line end written as CR LF, when no text ends in a CR.

#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "callmorph.hpp"
#include "fuzz_support.hpp"
#include "line_reader.hpp"
#include "program.hpp"
#include "writer.hpp"

namespace {

using fuzz_support::split_lines;

constexpr std::string_view keywords[] = {
    "all",       "heads",     "sides",      "headboys",    "head boys",
    "head-boys", "headgirls", "head girls", "head-girls",  "sideboys",
    "side boys", "side-boys", "sidegirls",  "side girls",  "side-girls",
    "boys",      "girls",     "mn1",        "boysmn1",     "boys-mn1",
    "girlsmn1",  "girls-mn1", "partner",    "headpartner", "sidepartner",
    "lower",     "join",      "add1",       "rmpic",       "switchhs",
    "", // no argument at all, under an invocation name that holds "rmpic"
};

std::string filter(const callmorph::Settings& settings, std::string_view text, std::size_t chunk,
                   bool one_by_one) {
    auto in = seq::LineReader::from_memory(text, chunk);
    std::string out;
    seq::Writer writer(&out);
    int status = one_by_one ? callmorph::filter_lines_one_by_one(settings, in, writer)
                            : callmorph::filter_lines(settings, in, writer);
    FUZZ_CHECK(status == 0, "the line loop did not end with status 0");
    FUZZ_CHECK(writer.close(), "writing to a string failed");
    return out;
}

constexpr std::string_view bom = "\xEF\xBB\xBF";

// A line taken apart into its text and its end ("\n", "\r\n" or nothing).
struct Line {
    std::string_view text;
    std::string_view end;
};

std::vector<Line> lines_of(std::string_view input) {
    std::vector<Line> lines;
    for (std::string_view line : split_lines(input)) {
        std::size_t end = 0;
        if (line.back() == '\n')
            end = line.size() >= 2 && line[line.size() - 2] == '\r' ? 2 : 1;
        lines.push_back({line.substr(0, line.size() - end), line.substr(line.size() - end)});
    }
    return lines;
}

// The end line k goes out with: its own, else that of the line before it.
std::string_view written_end(const std::vector<Line>& lines, std::size_t k) {
    if (!lines[k].end.empty())
        return lines[k].end;
    return k > 0 ? lines[k - 1].end : "\n";
}

// The lines as the line loop writes them unchanged.
std::string with_ends(const std::vector<Line>& lines) {
    std::string result;
    for (std::size_t k = 0; k < lines.size(); ++k)
        result.append(lines[k].text).append(written_end(lines, k));
    return result;
}

// Empty for the blank-line step: no text, past a byte-order mark on the
// first line of the input.
bool is_empty(const std::vector<Line>& lines, std::size_t k) {
    std::string_view text = lines[k].text;
    if (k == 0 && text.starts_with(bom))
        text.remove_prefix(bom.size());
    return text.empty();
}

bool couple(char c) {
    return c >= '1' && c <= '4';
}

bool designator_letter_at(std::string_view line, std::size_t i) {
    return i >= 1 && i + 1 < line.size() && (line[i] == 'B' || line[i] == 'G') &&
           (line[i + 1] == '^' || line[i + 1] == 'V' || line[i + 1] == '<' || line[i + 1] == '>') &&
           couple(line[i - 1]);
}

bool has_designator(std::string_view line) {
    for (std::size_t i = 1; i < line.size(); ++i)
        if (designator_letter_at(line, i))
            return true;
    return false;
}

bool dots_line(std::string_view line) {
    if (line.empty())
        return false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ' ')
            continue;
        if (line[i] != '.' || i == 0 || line[i - 1] != ' ')
            return false;
        if (i + 1 < line.size() && line[i + 1] != ' ')
            return false;
    }
    return true;
}

// Calls `each(k, in_text, out_text)` for every line of the input and the
// piece of the output that stands for it, when the output holds exactly the
// input's lines, each text as long as before and each with the end it is
// written with.
template <class Each>
void check_same_shape(std::string_view input, std::string_view output, const char* what,
                      Each each) {
    auto lines = lines_of(input);
    std::size_t at = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::size_t size = lines[k].text.size();
        std::string_view end = written_end(lines, k);
        FUZZ_CHECK(at + size + end.size() <= output.size(), what);
        FUZZ_CHECK(output.substr(at + size, end.size()) == end, what);
        each(k, lines[k].text, output.substr(at, size));
        at += size + end.size();
    }
    FUZZ_CHECK(at == output.size(), what);
}

void check_same_shape(std::string_view input, std::string_view output, const char* what) {
    check_same_shape(input, output, what, [](std::size_t, std::string_view, std::string_view) {});
}

void check_lower(std::string_view input, std::string_view output) {
    check_same_shape(
        input, output, "\"lower\" changed the lines or their lengths",
        [](std::size_t, std::string_view a, std::string_view b) {
            for (std::size_t i = 0; i < a.size(); ++i) {
                bool capital = a[i] >= 'A' && a[i] <= 'Z';
                FUZZ_CHECK(b[i] == a[i] || (capital && b[i] == a[i] + 32),
                           "\"lower\" changed a byte that is not a capital letter");
                bool kept = b[i] >= 'A' && b[i] <= 'Z';
                bool designator_part = designator_letter_at(b, i) ||
                                       (b[i] == 'V' && i >= 2 && designator_letter_at(b, i - 1));
                FUZZ_CHECK(!kept || designator_part, "\"lower\" kept a capital outside a picture");
            }
        });
}

void check_join(std::string_view input, std::string_view output) {
    auto lines = lines_of(input);
    std::string expected;
    bool previous_empty = false; // the line before was empty
    for (std::size_t k = 0; k < lines.size(); ++k) {
        bool empty = is_empty(lines, k);
        if (!(empty && previous_empty))
            expected.append(lines[k].text).append(written_end(lines, k));
        previous_empty = empty;
    }
    FUZZ_CHECK(output == expected, "\"join\" did not squeeze exactly the empty runs");
}

void check_rmpic(std::string_view input, std::string_view output) {
    auto lines = lines_of(input);
    std::string expected;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::string_view text = lines[k].text;
        if (!is_empty(lines, k) && !has_designator(text) && !dots_line(text))
            expected.append(text).append(written_end(lines, k));
    }
    FUZZ_CHECK(output == expected, "\"rmpic\" kept or dropped the wrong lines");
}

void check_add1(std::string_view input, std::string_view output) {
    auto lines = lines_of(input);
    if (lines.empty()) {
        FUZZ_CHECK(output.empty(), "\"add1\" wrote something for an empty input");
        return;
    }
    // A byte-order mark stays in front; the rest is the line.
    std::string_view line = lines[0].text;
    std::string_view mark = line.starts_with(bom) ? bom : std::string_view();
    line.remove_prefix(mark.size());
    std::string number_line;
    if (!line.empty()) {
        std::size_t space = line.rfind(' ');
        std::size_t start = space == std::string_view::npos ? 0 : space + 1;
        std::string_view number = line.substr(start);
        std::size_t i = 0;
        while (i < number.size() && (number[i] == ' ' || (number[i] >= '\t' && number[i] <= '\r')))
            ++i;
        bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+'))
            ++i;
        // Saturating arithmetic in 128 bits, then clamped to 64.
        __int128 value = 0;
        for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
            if (value < (static_cast<__int128>(1) << 70))
                value = value * 10 + (number[i] - '0');
        if (negative)
            value = -value;
        if (value > INT64_MAX)
            value = INT64_MAX;
        if (value < INT64_MIN)
            value = INT64_MIN;
        auto v = static_cast<std::int64_t>(value);
        if (v != INT64_MAX)
            ++v;
        number_line.assign(line.substr(0, start)).append(std::to_string(v));
    }
    std::string expected(mark);
    expected.append(number_line).append(written_end(lines, 0));
    FUZZ_CHECK(output == expected, "\"add1\" wrote the wrong line");
    FUZZ_CHECK(callmorph::add_one(line) == number_line, "add_one() gave the wrong line");
}

// The input with every line end made a newline, and the same with every
// line end made CR LF; false when a text ends in a CR (written with a
// newline it would read as CR LF) or no line has an end.
bool twins(std::string_view input, std::string& lf, std::string& crlf) {
    if (input.find('\n') == std::string_view::npos)
        return false;
    for (const Line& line : lines_of(input)) {
        if (!line.end.empty() && line.text.ends_with('\r'))
            return false;
        lf.append(line.text).append(line.end.empty() ? "" : "\n");
        crlf.append(line.text).append(line.end.empty() ? "" : "\r\n");
    }
    return true;
}

// Every newline of a text written as CR LF.
std::string to_crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

std::string run_program(std::string_view invocation, std::span<const std::string_view> args,
                        std::string_view input, std::size_t chunk, int& status) {
    seq::Environment env;
    env.started_as(std::string(invocation));
    seq::MemoryRun run = seq::run_in_memory(callmorph::run, "callmorph", args, input, env, chunk);
    FUZZ_CHECK(run.err.empty(), "a run in memory said something");
    status = run.status;
    return run.out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 3)
        return 0;
    constexpr std::size_t keyword_count = sizeof keywords / sizeof keywords[0];
    std::string_view keyword = keywords[bytes[0] % keyword_count];
    const std::size_t chunk = fuzz_support::chunk_size(bytes[1]);
    const std::size_t other_chunk =
        fuzz_support::chunk_size(static_cast<std::uint8_t>(bytes[1] >> 4));
    std::string_view input(reinterpret_cast<const char*>(bytes) + 3, size - 3);

    // The program as run from the command line.
    std::array<std::string_view, 1> argv{keyword};
    std::span<const std::string_view> args(argv.data(), keyword.empty() ? 0 : 1);
    std::string_view invocation = keyword.empty() ? "/usr/bin/rmpic" : "callmorph";
    callmorph::Settings settings = callmorph::parse_arguments(invocation, args);
    int status = 0;
    std::string output = run_program(invocation, args, input, chunk, status);
    // "add1" without a line to read is the one run that fails.
    FUZZ_CHECK(status == (settings.add1_flag && input.empty() ? 1 : 0), "the wrong exit status");

    std::string lf, crlf;
    if (twins(input, lf, crlf)) {
        int lf_status = 0, crlf_status = 0;
        std::string from_lf = run_program(invocation, args, lf, chunk, lf_status);
        std::string from_crlf = run_program(invocation, args, crlf, other_chunk, crlf_status);
        FUZZ_CHECK(from_crlf == to_crlf(from_lf) && lf_status == crlf_status,
                   "a CR LF input did not give the CR LF twin of the output");
    }

    if (settings.add1_flag) {
        check_add1(input, output);
        return 0;
    }
    FUZZ_CHECK(output == filter(settings, input, other_chunk, true),
               "the fast path and the line-by-line loop disagree");

    const int mode = settings.dancer_mode;
    if (mode != 0) {
        check_same_shape(input, output, "a dancer keyword changed the lines or their lengths");
        bool minus_one = mode >= 10 && mode <= 12;
        std::string again = output;
        for (int pass = 1; pass < (minus_one ? 4 : 2); ++pass)
            again = filter(settings, again, chunk, false);
        FUZZ_CHECK(again == with_ends(lines_of(input)),
                   "repeating a dancer keyword did not give back the input");
    } else if (settings.lower_flag) {
        check_lower(input, output);
        FUZZ_CHECK(filter(settings, output, other_chunk, false) == output,
                   "\"lower\" applied twice differs from once");
    } else if (settings.join_flag) {
        check_join(input, output);
    } else if (settings.rmpic_flag) {
        check_rmpic(input, output);
    } else if (settings.switchhs_flag) {
        check_same_shape(input, output, "\"switchhs\" changed the lines or their lengths");
    }

    // Any mixture of settings: the general loop and the fast paths agree.
    callmorph::Settings mixed;
    mixed.dancer_mode = bytes[2] & 15;
    mixed.lower_flag = bytes[2] & 16;
    mixed.join_flag = bytes[2] & 32;
    mixed.rmpic_flag = bytes[2] & 64;
    mixed.switchhs_flag = bytes[2] & 128;
    FUZZ_CHECK(filter(mixed, input, chunk, false) == filter(mixed, input, other_chunk, true),
               "a mixture of settings: the fast path and the line-by-line loop disagree");
    return 0;
}
