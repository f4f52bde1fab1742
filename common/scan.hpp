#pragma once
// The scans the programs run over runs of lines, in one place.
//
// Each scan has several implementations: a plain loop, which is the
// reference; one built on the C library's memchr, which every processor
// runs; and, on x86-64, SSE2 and AVX2 ones (scan_x86.cpp). The fastest the
// processor runs is chosen once, when the program starts. Tests run the
// same table of cases against every one, so each is held to the reference.
// Programs call the free functions below and never see vector code.
//
// Every scan takes a text and a position to start from and returns the
// position it found, or npos when there is none.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace seq::scan {

inline constexpr std::size_t none = std::string_view::npos;

// A place where a scan for words found one: where the word starts, and
// whether a newline stands between it and the place found before it (for
// the first place a scan finds, the position it started from). A program
// that handles words line by line learns where lines change without
// looking for their ends.
struct WordPlace {
    std::size_t at;
    bool after_newline;

    bool operator==(const WordPlace&) const = default;
};

// One implementation of every scan.
struct Scans {
    const char* name;
    // The first newline at or after `from`.
    std::size_t (*next_newline)(std::string_view text, std::size_t from);
    // In a run of lines, the first date line that starts at or after
    // `from`, itself a line start; adds to `newlines` the newlines passed
    // before it (all of them when there is none).
    std::size_t (*next_date_line)(std::string_view lines, std::size_t from, std::int64_t& newlines);
    // In a run of lines, the first separator line that starts at or after
    // `from` and comes after `skip` others; `skip` is lowered by each one
    // passed over (so with none it tells how many were short).
    std::size_t (*next_separator_line)(std::string_view lines, std::size_t from,
                                       std::int64_t& skip);

    // Line ends and line lengths, for the filters that copy most lines as
    // they stand (see the free functions of the same names below).
    std::size_t (*next_newlines)(std::string_view text, std::size_t from,
                                 std::span<std::size_t> found);
    std::size_t (*next_long_line)(std::string_view lines, std::size_t from, std::size_t longest);

    // The scans over the call text of pictures and the words for dancers.
    // A text of many lines may be searched at once: nothing they find holds
    // a byte of a line end.

    // The facing marks at or after `from` of the picture designators of a
    // text, from left to right, written to `found` until it is full;
    // returns how many were written. When `found` is full, a call from one
    // past the last mark written goes on. A picture designator is a couple
    // number "1" to "4", a capital "B" or "G" and a facing mark "^", "V",
    // "<" or ">", three bytes in a row.
    std::size_t (*designator_marks)(std::string_view text, std::size_t from,
                                    std::span<std::size_t> found);
    // The first newline at or after `from` that is followed by one of
    // `bytes` (one to three of them): where a line opens with one of them.
    std::size_t (*next_line_opening_with)(std::string_view text, std::size_t from,
                                          std::string_view bytes);
    // The places at or after `from` where one of `words` (one to four words
    // of four small letters each) starts, written in small letters or in
    // capitals throughout ("head" finds "head" and "HEAD", not "Head"), from
    // left to right, written to `found` as the marks above are. The entries
    // of `found` past the count returned may be overwritten too.
    std::size_t (*words_either_case)(std::string_view text, std::size_t from,
                                     std::span<const std::string_view> words,
                                     std::span<WordPlace> found);
    // Copies `text` to `out`, as many bytes, with every capital "A" to "Z"
    // made small and every other byte as it is.
    void (*lower_capitals)(std::string_view text, char* out);
};

// The plain loops.
const Scans& reference();
// The fastest this processor runs.
const Scans& fastest();
// Every implementation this processor runs, the reference first, for tests.
std::span<const Scans* const> all();

namespace detail {
extern const Scans* active;
}

// The implementation in use: the fastest, unless a test chose another.
inline const Scans& chosen() {
    return *detail::active;
}
void choose(const Scans& scans);

inline std::size_t next_newline(std::string_view text, std::size_t from) {
    return chosen().next_newline(text, from);
}

inline std::size_t next_date_line(std::string_view lines, std::size_t from,
                                  std::int64_t& newlines) {
    return chosen().next_date_line(lines, from, newlines);
}

inline std::size_t next_separator_line(std::string_view lines, std::size_t from,
                                       std::int64_t& skip) {
    return chosen().next_separator_line(lines, from, skip);
}

// Line ends and line lengths.

// The newlines at or after `from`, in order: their offsets go into `found`,
// as many as there are or as it holds. Returns how many were found. A
// program that pairs or cuts many short lines finds their ends in bulk.
inline std::size_t next_newlines(std::string_view text, std::size_t from,
                                 std::span<std::size_t> found) {
    return chosen().next_newlines(text, from, found);
}

// In a run of lines, the first line that starts at or after `from` (itself
// a line start) and is longer than `longest` bytes, its newline counted: its
// offset, or npos when no line is. A last line without a newline counts
// with the bytes it has, so a line that the run cuts short is found as soon
// as the run holds more than `longest` of its bytes. Lines at most that
// long are passed over without being looked at one by one.
inline std::size_t next_long_line(std::string_view lines, std::size_t from, std::size_t longest) {
    return chosen().next_long_line(lines, from, longest);
}

inline std::size_t designator_marks(std::string_view text, std::size_t from,
                                    std::span<std::size_t> found) {
    return chosen().designator_marks(text, from, found);
}

// The first facing mark of a picture designator at or after `from`.
inline std::size_t next_designator_mark(std::string_view text, std::size_t from) {
    std::size_t found = none;
    designator_marks(text, from, {&found, 1});
    return found;
}

inline std::size_t next_line_opening_with(std::string_view text, std::size_t from,
                                          std::string_view bytes) {
    return chosen().next_line_opening_with(text, from, bytes);
}

inline std::size_t words_either_case(std::string_view text, std::size_t from,
                                     std::span<const std::string_view> words,
                                     std::span<WordPlace> found) {
    return chosen().words_either_case(text, from, words, found);
}

inline void lower_capitals(std::string_view text, char* out) {
    chosen().lower_capitals(text, out);
}

// The places that a batch scan finds in a text, handed out one at a time
// from left to right; the scan runs again only when a batch is used up.
// `scan(from, found)` is one of the batch scans above with its text and
// words bound.
template <class Scan> class Places {
  public:
    explicit Places(Scan scan) : scan_(scan) {}

    // The first place at or after `at`, or none; `at` never goes back.
    std::size_t next(std::size_t at) {
        for (;;) {
            for (; index_ < count_; ++index_)
                if (found_[index_] >= at)
                    return found_[index_];
            if (!more_)
                return none;
            count_ = scan_(std::max(at, resume_), std::span<std::size_t>(found_));
            index_ = 0;
            more_ = count_ == found_.size();
            if (count_ > 0)
                resume_ = found_[count_ - 1] + 1;
        }
    }

  private:
    Scan scan_;
    std::array<std::size_t, 64> found_{};
    std::size_t count_ = 0;
    std::size_t index_ = 0;
    // False once a batch came back short: the scan reached the end.
    bool more_ = true;
    std::size_t resume_ = 0;
};

// The facing marks of the picture designators of a text.
inline auto designator_marks_of(std::string_view text) {
    return Places([text](std::size_t from, std::span<std::size_t> found) {
        return designator_marks(text, from, found);
    });
}

} // namespace seq::scan
