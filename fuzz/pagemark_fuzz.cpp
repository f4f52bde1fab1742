// The separator insertion filter, and the concatenation of its output.
//
// Input: one byte for the block size, then the text to filter.
//
// A line ends in a newline, or in a CR right before a newline; the tests
// look at the text before that end, on the first line of a text also past a
// byte-order mark.
//
// Properties:
// - the output is what the state machine of held lines gives: a blank line
//   (empty or one space), or the last two of a run of them, right before a
//   date line become one separator line, a form feed and the end of the
//   blank line right before the date line; every other line comes out whole,
//   with its own end, and a last line without one gets the end of the line
//   before it (a newline when there is none);
// - so every non-blank input line comes out, in order, and the only other
//   output lines are blank lines and separator lines;
// - a text whose line ends are all CR LF comes out with CR LF line ends
//   throughout, and one without any CR LF (nor a CR as its last byte)
//   comes out without any;
// - joining one file gives that file without its leading blank line and
//   its closing separator line, after a leading blank line with the end of
//   the file's first line; joining two puts one separator line, on a line of
//   its own, between them, with the end of the first line of the second
//   file (its second when the first was dropped) or, when that line has
//   none, of the most recent line before it that had one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chainup.hpp"
#include "fuzz_support.hpp"
#include "line_reader.hpp"
#include "pagemark.hpp"
#include "program.hpp"
#include "writer.hpp"

namespace {

using fuzz_support::split_lines;

// The line end rules, written out again so that the target does not check
// the programs against their own helpers.
std::string_view end_of_line(std::string_view line) {
    if (line.ends_with("\r\n"))
        return "\r\n";
    if (line.ends_with('\n'))
        return "\n";
    return {};
}

std::string_view text_of_line(std::string_view line) {
    return line.substr(0, line.size() - end_of_line(line).size());
}

std::string_view past_mark(std::string_view first_line) {
    if (first_line.starts_with("\xEF\xBB\xBF"))
        first_line.remove_prefix(3);
    return first_line;
}

// The text that the tests look at, of line `index` of a text.
std::string_view tested_text(std::string_view line, std::size_t index) {
    return text_of_line(index == 0 ? past_mark(line) : line);
}

bool blank(std::string_view text) {
    return text.empty() || text == " ";
}

std::string expected_pagemark(std::string_view input) {
    struct Held {
        std::string_view tested;
        std::string written;
    };
    std::string out;
    std::optional<Held> older, newer;
    std::string_view last_end = "\n";
    auto lines = split_lines(input);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Held line{tested_text(lines[i], i), std::string(lines[i])};
        if (end_of_line(lines[i]).empty())
            line.written += last_end;
        else
            last_end = end_of_line(lines[i]);
        if (fuzz_support::opens_with_weekday(line.tested) && newer && blank(newer->tested)) {
            if (older && !blank(older->tested))
                out += older->written;
            out += '\f';
            out += end_of_line(newer->written);
            out += line.written;
            older.reset();
            newer.reset();
            continue;
        }
        if (older)
            out += older->written;
        older = newer;
        newer = line;
    }
    if (older)
        out += older->written;
    if (newer)
        out += newer->written;
    return out;
}

void check_pagemark_lines(std::string_view input, std::string_view output) {
    // Every non-blank line comes out in order; what else comes out is blank
    // or a separator line.
    auto in_lines = split_lines(input);
    auto out_lines = split_lines(output);
    // A line is written as read; a last line without an end gets the end
    // of the line before it, or a newline.
    std::string last_written;
    if (!in_lines.empty() && end_of_line(in_lines.back()).empty()) {
        last_written = in_lines.back();
        last_written += in_lines.size() > 1 ? end_of_line(in_lines[in_lines.size() - 2]) : "\n";
    }
    auto written_as = [&](std::string_view out, std::size_t in) {
        return out ==
               (in + 1 == in_lines.size() && !last_written.empty() ? last_written : in_lines[in]);
    };
    // An output line is matched with the next input line first, and only
    // then with a later one past blank input lines: a blank line may come
    // out as read, or not at all. (Passing over the blank lines first would
    // match a line with a later copy of itself: a first line that holds only
    // a byte-order mark is blank, and the same bytes on the next line are
    // not.)
    std::size_t next = 0;
    auto in_blank = [&](std::size_t in) { return blank(tested_text(in_lines[in], in)); };
    for (std::size_t i = 0; i < out_lines.size(); ++i) {
        while (next < in_lines.size() && !written_as(out_lines[i], next) && in_blank(next))
            ++next;
        if (next < in_lines.size() && written_as(out_lines[i], next))
            ++next;
        else
            FUZZ_CHECK(blank(tested_text(out_lines[i], i)) || text_of_line(out_lines[i]) == "\f",
                       "an unexpected line came out");
    }
    while (next < in_lines.size() && in_blank(next))
        ++next;
    FUZZ_CHECK(next == in_lines.size(), "a non-blank line was lost or moved");

    // The line ends of the output follow those of the input.
    bool any_end = false, all_crlf = true;
    for (std::string_view line : in_lines) {
        any_end |= !end_of_line(line).empty();
        all_crlf &= end_of_line(line) != "\n";
    }
    if (any_end && all_crlf)
        for (std::string_view line : out_lines)
            FUZZ_CHECK(end_of_line(line) == "\r\n", "a CR LF text lost a CR LF line end");
    if (input.find("\r\n") == std::string_view::npos && !input.ends_with('\r'))
        FUZZ_CHECK(output.find("\r\n") == std::string_view::npos,
                   "a text of newlines gained a CR LF");
}

// A file as joined: without a leading lone newline line and without a
// closing separator line (which, as the file's only line, may follow a
// byte-order mark).
std::string joined_body(std::string_view file) {
    auto lines = split_lines(file);
    std::size_t first = 0;
    if (!lines.empty() && !end_of_line(lines[0]).empty() && tested_text(lines[0], 0).empty()) {
        file.remove_prefix(lines[0].size());
        first = 1;
    }
    if (first < lines.size()) {
        std::string_view last = lines.back();
        if ((lines.size() - 1 == 0 ? past_mark(last) : last).starts_with('\f'))
            file.remove_suffix(last.size());
    }
    return std::string(file);
}

chainup::FileEnd append(chainup::Joiner& join, std::string_view file, bool separator_first,
                        std::size_t chunk) {
    auto in = seq::LineReader::from_memory(file, chunk);
    return join.append(in, separator_first);
}

void check_chainup(std::string_view a, std::string_view b, std::size_t chunk) {
    std::string output;
    seq::Writer out(&output);
    chainup::Joiner join(out);
    chainup::FileEnd end_a = append(join, a, false, chunk);
    FUZZ_CHECK(out.flush(), "writing to a string failed");
    auto lines_a = split_lines(a);
    if (lines_a.empty()) {
        FUZZ_CHECK(end_a == chainup::FileEnd::no_first_line, "an empty file was not noticed");
        FUZZ_CHECK(output == "\n", "an empty first file did not give a newline");
        return;
    }
    std::string_view leading_end = end_of_line(lines_a[0]);
    if (leading_end.empty())
        leading_end = "\n";
    bool lone_a = !end_of_line(lines_a[0]).empty() && tested_text(lines_a[0], 0).empty();
    if (lone_a && lines_a.size() == 1) {
        FUZZ_CHECK(end_a == chainup::FileEnd::no_second_line,
                   "a file of one blank line was not noticed");
        FUZZ_CHECK(output == leading_end, "the leading blank line is not the file's");
        return;
    }
    FUZZ_CHECK(end_a == chainup::FileEnd::done, "a file was not read to its end");
    std::string want = std::string(leading_end) + joined_body(a);
    FUZZ_CHECK(output == want,
               "one file joined is not the file less its leading blank line and closing "
               "separator line, after a leading blank line with the end of its first line");

    // The separator takes the end of the first line of b that is not its
    // leading blank line, or the most recent end before it.
    auto lines_b = split_lines(b);
    std::string_view sep_end = "\n";
    for (std::string_view line : lines_a)
        if (!end_of_line(line).empty())
            sep_end = end_of_line(line);
    bool lone_b =
        !lines_b.empty() && !end_of_line(lines_b[0]).empty() && tested_text(lines_b[0], 0).empty();
    std::size_t first_b = lone_b ? 1 : 0;
    for (std::size_t i = 0; i <= first_b && i < lines_b.size(); ++i)
        if (!end_of_line(lines_b[i]).empty())
            sep_end = end_of_line(lines_b[i]);

    chainup::FileEnd end_b = append(join, b, true, chunk);
    FUZZ_CHECK(out.close(), "writing to a string failed");
    if (lines_b.empty() || (lone_b && lines_b.size() == 1)) {
        FUZZ_CHECK(end_b == (lines_b.empty() ? chainup::FileEnd::no_first_line
                                             : chainup::FileEnd::no_second_line),
                   "a file without a line to join was not noticed");
        FUZZ_CHECK(output == want, "a file without a line to join wrote something");
        return;
    }
    FUZZ_CHECK(end_b == chainup::FileEnd::done, "a file was not read to its end");
    if (want.back() != '\n')
        want += sep_end;
    want += '\f';
    want += sep_end;
    want += joined_body(b);
    FUZZ_CHECK(output == want, "two files joined are not the files around one separator line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t chunk = fuzz_support::chunk_size(bytes[0]);
    std::string_view input(reinterpret_cast<const char*>(bytes) + 1, size - 1);

    seq::MemoryRun run = seq::run_in_memory(pagemark::run, "pagemark", {}, input, {}, chunk);
    FUZZ_CHECK(run.status == 0, "the filter did not end with status 0");
    FUZZ_CHECK(run.err.empty(), "the filter wrote a message");
    const std::string& output = run.out;
    FUZZ_CHECK(output == expected_pagemark(input), "the filter wrote other lines than expected");
    check_pagemark_lines(input, output);

    check_chainup(output, input, chunk);
    check_chainup(input, output, chunk);
    return 0;
}
