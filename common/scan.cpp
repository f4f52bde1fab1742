// The reference scans, plain loops over one byte at a time; the scans built
// on memchr; and the choice of the implementation in use.

#include "scan.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "scan_parts.hpp"
#include "sequence.hpp"

namespace seq::scan {

namespace {

using parts::date_line_at;

std::size_t newline_plain(std::string_view text, std::size_t from) {
    for (std::size_t at = from; at < text.size(); ++at)
        if (text[at] == '\n')
            return at;
    return none;
}

// A place is a line start when it is `from` itself or follows a newline. The date test comes
// before the newline at the same byte is counted, so `newlines` gains only the newlines before the
// line found. For "x\nD…" from 0, where a date line starts at 2: the newline at 1 is counted, and
// 2 is returned with one newline added.
std::size_t date_line_plain(std::string_view lines, std::size_t from, std::int64_t& newlines) {
    for (std::size_t at = from; at < lines.size(); ++at) {
        if ((at == from || lines[at - 1] == '\n') && date_line_at(lines, at))
            return at;
        if (lines[at] == '\n')
            ++newlines;
    }
    return none;
}

// A form feed counts only at a line start: at 0 or after a newline. Unlike the date scan, `from`
// itself is not taken as a line start. When `from` is at or past the end, `skip` is left as it
// came, even if negative. Otherwise a negative `skip` counts as zero. With `skip` 2, the third
// separator line is returned and `skip` ends at 0.
std::size_t separator_line_plain(std::string_view lines, std::size_t from, std::int64_t& skip) {
    if (from >= lines.size())
        return none;
    skip = std::max<std::int64_t>(skip, 0);
    for (std::size_t at = from; at < lines.size(); ++at) {
        if (lines[at] != '\f' || (at > 0 && lines[at - 1] != '\n'))
            continue;
        if (skip == 0)
            return at;
        --skip;
    }
    return none;
}

// The entries follow the order of the fields of Scans, which binds them by position.
constexpr Scans plain = {"reference",
                         newline_plain,
                         date_line_plain,
                         separator_line_plain,
                         parts::newlines_plain,
                         parts::long_line_plain,
                         parts::designator_marks_plain,
                         parts::line_opening_plain,
                         parts::words_either_case_plain,
                         parts::lower_capitals_plain};

} // namespace

namespace parts {

std::size_t newline_library(std::string_view text, std::size_t from) {
    // The guard keeps `text.size() - from` from wrapping around when `from` lies past the end.
    if (from >= text.size())
        return none;
    const void* found = std::memchr(text.data() + from, '\n', text.size() - from);
    return found == nullptr
               ? none
               : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

std::size_t date_line_library(std::string_view lines, std::size_t from, std::int64_t& newlines) {
    // `from` is tested first, as the plain loop takes it as a line start. After that, only the
    // byte after each newline is a candidate, and each newline is counted before its next byte is
    // tested, which matches the plain count.
    if (from < lines.size() && date_line_at(lines, from))
        return from;
    for (std::size_t at = from; (at = newline_library(lines, at)) != none;) {
        ++newlines;
        if (++at < lines.size() && date_line_at(lines, at))
            return at;
    }
    return none;
}

std::size_t separator_line_library(std::string_view lines, std::size_t from, std::int64_t& skip) {
    if (from >= lines.size())
        return none;
    skip = std::max<std::int64_t>(skip, 0);
    const char* data = lines.data();
    // `from` moves past each form feed before the line-start test, so both `continue` and `--skip`
    // resume the search after it.
    while (from < lines.size()) {
        const void* hit = std::memchr(data + from, '\f', lines.size() - from);
        if (hit == nullptr)
            return none;
        std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        from = at + 1;
        if (at > 0 && data[at - 1] != '\n')
            continue;
        if (skip == 0)
            return at;
        --skip;
    }
    return none;
}

// The call-text scans, one place at a time. Only the search for a line
// opening has a library call to build on.

std::size_t designator_marks_plain(std::string_view text, std::size_t from,
                                   std::span<std::size_t> found) {
    std::size_t count = 0;
    // The search starts at 2 at the earliest, since a mark needs a couple number and a letter
    // before it.
    for (std::size_t at = std::max<std::size_t>(from, 2); at < text.size() && count < found.size();
         ++at)
        if (designator_mark_at(text.data(), at))
            found[count++] = at;
    return count;
}

std::size_t line_opening_plain(std::string_view text, std::size_t from, std::string_view bytes) {
    // A newline as the last byte opens no line and is never returned.
    for (std::size_t at = from; at + 1 < text.size(); ++at)
        if (text[at] == '\n' && bytes.find(text[at + 1]) != std::string_view::npos)
            return at;
    return none;
}

std::size_t line_opening_library(std::string_view text, std::size_t from, std::string_view bytes) {
    // After a newline that does not qualify, the search resumes one byte past it.
    for (std::size_t at = from; (at = newline_library(text, at)) != none; ++at)
        if (at + 1 < text.size() && bytes.find(text[at + 1]) != std::string_view::npos)
            return at;
    return none;
}

std::size_t words_either_case_plain(std::string_view text, std::size_t from,
                                    std::span<const std::string_view> words,
                                    std::span<WordPlace> found) {
    std::size_t count = 0;
    bool after_newline = false;
    // A newline at any byte from `from` on sets the flag. The flag is cleared only when a word is
    // taken, so it reports every newline since the previous place or since `from`. Only the first
    // matching word at a place is recorded.
    for (std::size_t at = from; at < text.size() && count < found.size(); ++at) {
        after_newline = after_newline || text[at] == '\n';
        for (std::string_view word : words)
            if (word_either_case_at(text, at, word)) {
                found[count++] = {at, after_newline};
                after_newline = false;
                break;
            }
    }
    return count;
}

void lower_capitals_plain(std::string_view text, char* out) {
    // `out` must have room for `text.size()` bytes.
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = lowered(text[i]);
}

const Scans& library() {
    // The call-text scans other than the line opening reuse the plain loops, since memchr gives
    // them nothing to build on.
    static constexpr Scans scans = {"library",
                                    newline_library,
                                    date_line_library,
                                    separator_line_library,
                                    newlines_library,
                                    long_line_library,
                                    designator_marks_plain,
                                    line_opening_library,
                                    words_either_case_plain,
                                    lower_capitals_plain};
    return scans;
}

} // namespace parts

const Scans& reference() {
    return plain;
}

std::span<const Scans* const> all() {
    // The list is built on the first call and kept: the reference, then the library scans, then
    // any vector scans.
    static const std::vector<const Scans*> every = [] {
        std::vector<const Scans*> scans = {&reference(), &parts::library()};
        for (const Scans* vector : parts::vector_scans())
            scans.push_back(vector);
        return scans;
    }();
    return every;
}

namespace detail {
// Starts as the fastest implementation; `choose` redirects every later call of the free functions.
const Scans* active = &fastest();
}

void choose(const Scans& scans) {
    // Only a pointer is kept, so `scans` must outlive its use; the shown tables are all static.
    detail::active = &scans;
}

// Line ends and line lengths: the plain loops and the ones built on memchr.

namespace parts {

std::size_t newlines_plain(std::string_view text, std::size_t from, std::span<std::size_t> found) {
    std::size_t count = 0;
    // The scan stops when `found` is full. A new call from one past the last offset written goes
    // on from there.
    for (std::size_t at = from; at < text.size() && count < found.size(); ++at)
        if (text[at] == '\n')
            found[count++] = at;
    return count;
}

std::size_t long_line_plain(std::string_view lines, std::size_t from, std::size_t longest) {
    std::size_t start = from;
    for (std::size_t at = from; at < lines.size(); ++at) {
        if (lines[at] != '\n')
            continue;
        // A line's length includes its newline: with `longest` 3, "abc\n" has length 4 and is
        // returned.
        if (at + 1 - start > longest)
            return start;
        start = at + 1;
    }
    // A last line without a newline counts with the bytes it has.
    return start < lines.size() && lines.size() - start > longest ? start : none;
}

std::size_t newlines_library(std::string_view text, std::size_t from,
                             std::span<std::size_t> found) {
    std::size_t count = 0;
    for (std::size_t at = from; count < found.size() && (at = newline_library(text, at)) != none;
         ++at)
        found[count++] = at;
    return count;
}

// A line is looked at no further than `longest` bytes: a line without a
// newline among them is long, whatever its length.
std::size_t long_line_library(std::string_view lines, std::size_t from, std::size_t longest) {
    const char* data = lines.data();
    for (std::size_t start = from; start < lines.size();) {
        std::size_t left = lines.size() - start;
        // At most `longest` bytes are searched. Finding no newline there means the line's newline,
        // if any, comes later, so the line is longer than `longest`. The only exception is a last
        // line whose `left` bytes fit within `longest`. With `longest` 4 and "abcd\n", the four
        // bytes searched hold no newline, and `left` is 5, so the line is long.
        const void* end = std::memchr(data + start, '\n', std::min(left, longest));
        if (end == nullptr)
            return left > longest ? start : none;
        start = static_cast<std::size_t>(static_cast<const char*>(end) - data) + 1;
    }
    return none;
}

} // namespace parts

} // namespace seq::scan
