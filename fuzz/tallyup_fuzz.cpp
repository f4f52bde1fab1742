// The title rewrite of the re-numbering filter.
//
// Input: one byte of flags (bit 0: a start number is set, bit 1: a label is
// set; the rest pick the block size), then the start number text and the
// label text, each up to a newline when its flag is set, then the file.
//
// Properties: only the line after a date line changes; it becomes the label
// line or keeps everything up to the last space of its text and gets the
// running number, and it keeps its own line end (CR LF or a newline), or
// takes that of the most recent line that had one when it has none; every
// other line is copied byte for byte, so the output has as many lines as the
// input. The first line is a date line also past a UTF-8 byte-order mark. A
// file whose lines all end in CR LF comes out so. A title line whose first
// byte is NUL stops the run with "error this line N" (a plain newline) and
// status 4 after the lines before it.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "line_reader.hpp"
#include "program.hpp"
#include "tallyup.hpp"
#include "writer.hpp"

namespace {

using fuzz_support::split_lines;

// Takes the text up to the next newline off `rest`; an environment value
// ends at its first NUL.
std::string take_value(std::string_view& rest) {
    std::size_t newline = rest.find('\n');
    std::string_view value = rest.substr(0, newline);
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    return std::string(value.substr(0, value.find('\0')));
}

std::int64_t plain_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    __int128 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < (static_cast<__int128>(1) << 70))
            value = value * 10 + (text[i] - '0');
    if (negative)
        value = -value;
    if (value > INT64_MAX)
        return INT64_MAX;
    if (value < INT64_MIN)
        return INT64_MIN;
    return static_cast<std::int64_t>(value);
}

bool ends_in_crlf(std::string_view line) {
    return line.size() >= 2 && line.substr(line.size() - 2) == "\r\n";
}

// The end of a line: CR LF, a newline, or nothing for a last line without.
std::string_view end_of(std::string_view line) {
    if (ends_in_crlf(line))
        return "\r\n";
    return !line.empty() && line.back() == '\n' ? "\n" : "";
}

// The first line of a file is tested past a byte-order mark.
bool opens_with_weekday(std::string_view line, bool first) {
    if (first && line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    return fuzz_support::opens_with_weekday(line);
}

struct Expected {
    std::string output;
    int status = 0;
};

Expected renumber(std::string_view content, std::int64_t first, std::string_view label) {
    Expected result;
    std::int64_t next = first;
    std::int64_t title = 0;
    bool pending = false;
    std::int64_t line_no = 0;
    std::string_view last_end = "\n"; // of the most recent line that had one
    for (std::string_view line : split_lines(content)) {
        ++line_no;
        std::string written(line);
        std::string_view end = end_of(line);
        std::string_view text = line.substr(0, line.size() - end.size());
        std::string_view new_end = end.empty() ? last_end : end;
        if (!end.empty())
            last_end = end;
        if (pending) {
            pending = false;
            if (line[0] == '\0') {
                result.output += "error this line " + std::to_string(line_no) + "\n";
                result.status = 4;
                return result;
            }
            if (!label.empty()) {
                written = std::string(13, ' ') + std::string(label) + " " + std::to_string(title) +
                          std::string(new_end);
            } else if (std::size_t space = text.rfind(' '); space != std::string_view::npos) {
                written = std::string(text.substr(0, space + 1)) + std::to_string(title) +
                          std::string(new_end);
            }
        }
        if (opens_with_weekday(written, line_no == 1)) {
            title = next;
            if (next != INT64_MAX)
                ++next;
            pending = true;
        }
        result.output += written;
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t flags = bytes[0];
    const std::size_t chunk = fuzz_support::chunk_size(static_cast<std::uint8_t>(flags >> 2));
    std::string_view rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    std::string start_text = (flags & 1) ? take_value(rest) : std::string();
    std::string label_text = (flags & 2) ? take_value(rest) : std::string();

    seq::Environment env;
    if (flags & 1)
        env.set("TALLYUP_START_NUMBER", start_text);
    if (flags & 2)
        env.set("TALLYUP_LABEL", label_text);
    tallyup::Settings settings = tallyup::settings_from(env);

    std::int64_t first = (flags & 1) ? plain_number(start_text) : 1;
    FUZZ_CHECK(settings.start_number == first, "the start number was read wrongly");
    FUZZ_CHECK(settings.label_buf == label_text, "the label was read wrongly");

    auto in = seq::LineReader::from_memory(rest, chunk);
    std::string output;
    seq::Writer out(&output);
    int status = tallyup::renumber(in, out, settings);
    FUZZ_CHECK(out.close(), "writing to a string failed");

    Expected expected = renumber(rest, first, label_text);
    FUZZ_CHECK(status == expected.status, "the wrong exit status");
    FUZZ_CHECK(output == expected.output, "the renumbered file differs");
    if (status == 0) {
        // Only title lines change, so the lines stay as many as they were.
        auto in_lines = split_lines(rest);
        auto out_lines = split_lines(output);
        FUZZ_CHECK(in_lines.size() == out_lines.size(), "the number of lines changed");
        bool after_date = false;
        for (std::size_t k = 0; k < in_lines.size(); ++k) {
            FUZZ_CHECK(after_date || in_lines[k] == out_lines[k],
                       "a line that does not follow a date line changed");
            FUZZ_CHECK(end_of(out_lines[k]) == end_of(in_lines[k]) ||
                           (end_of(in_lines[k]).empty() && after_date),
                       "a line end changed");
            after_date = opens_with_weekday(out_lines[k], k == 0);
        }
        if (!in_lines.empty() && std::all_of(in_lines.begin(), in_lines.end(), ends_in_crlf))
            FUZZ_CHECK(std::all_of(out_lines.begin(), out_lines.end(), ends_in_crlf),
                       "a CR LF file gave a line without CR LF");
    }
    return 0;
}
