#pragma once
// Cutting a range of sequences out of a sequence file.
//
// The sequences inside the range go to 00reader.txt, all others to
// 0Xreader.txt, in the current directory; a report of the counts goes to
// standard error.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "line_reader.hpp"
#include "program.hpp"
#include "writer.hpp"

namespace rangepick {

inline constexpr std::string_view version_text = "rangepick V2.0";
inline constexpr const char* selected_name = "00reader.txt";
inline constexpr const char* others_name = "0Xreader.txt";

// Sequence ordinals and counts are 64-bit: a file may hold more than 2^31
// sequences.
struct Range {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool operator==(const Range&) const = default;
};

// What a pass over the input can run into besides the end of the file.
enum class PassResult {
    ok,
    cannot_open, // reported; the run goes on as if the file were empty
    failed,      // a read error, or no temporary copy: reported; the run ends
};

// The input file, read from its start by every pass. A file is opened
// afresh by its name each time. An input that cannot be read twice (a
// pipe, a FIFO, a terminal) is copied, the first time it is opened, into a
// temporary file in TMPDIR, which every pass then reads from its start and
// which is gone when the run ends. Messages name the input as the user did.
class Input {
  public:
    explicit Input(std::string name) : name_(std::move(name)) {}
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    const std::string& name() const { return name_; }
    // Opens the input for one pass, reporting what goes wrong; `fd` is set
    // when the result is ok. Every descriptor opened is given back to done().
    PassResult open(int& fd);
    void done(int fd);

  private:
    PassResult copy_once(int fd);

    std::string name_;
    int copy_ = -1; // the temporary copy, once made
};

// Counts the sequences of the input: one more than its separator lines.
// Reports an input that cannot be opened or read; `dol_value` is then 0.
PassResult cnv_dol_init(Input& input, std::int64_t& dol_value);

// The value of one end of a range: "$" or "M" stand for `dol_value`, less
// the number after a following "-"; anything else is a plain number. Values
// beyond the 64-bit range are clamped to it.
std::int64_t piece_value(std::string_view piece, std::int64_t dol_value);

// The ordinal of the first sequence whose title number is `number`; 0 when
// none is, 1 when the file cannot be opened. A title line without a space is
// reported and its sequence taken as the match; the title is the text of the
// line, without its end. Sequences are numbered as the counting and copying
// passes number them. Empty after a failure that ends the run.
std::optional<std::int64_t> search_seq_no(Input& input, std::int64_t number);

// Turns a checked range text into start and end ordinals; with `t_opt_flag`
// the numbers are title numbers, looked up in the input. Empty after a
// failure during a lookup that ends the run.
std::optional<Range> resolve_range(std::string_view text, std::int64_t dol_value, bool t_opt_flag,
                                   Input& input);

// The message for a range text that fails the character check, or empty.
std::string_view check_range_characters(std::string_view text);

// What the copying pass counted: the sequences it selected, and all the
// sequences it met (one more than the separator lines).
struct CopyCounts {
    std::int64_t selected = 0;
    std::int64_t sequences = 1;
};

// The copying pass: writes the leading blank line to the file that does not
// receive sequence 1, with the end of the first line of `in` (a newline when
// it has none), then routes every line of `in`.
CopyCounts copy_sequences(seq::LineReader& in, seq::Writer& selected, seq::Writer& others,
                          Range range);

// The three lines of the report: the selected sequences and the others,
// each of `dol_value`, then the thanks.
std::string report(Range range, std::int64_t selected, std::int64_t dol_value, bool t_opt_flag);

// The program: see program.hpp for the shape every program has. Standard
// input answers the file-name prompt; QUIET_RANGEPICK, when set, silences
// the report.
int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io);

} // namespace rangepick
