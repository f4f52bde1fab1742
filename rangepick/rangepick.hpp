#pragma once
// Cutting a range of sequences out of a sequence file.
//
// The sequences inside the range go to 00reader.txt, all others to
// 0Xreader.txt, in the current directory; a report of the counts goes to
// standard error.
//
// A run goes through these stages, in this order: the arguments
// (rangepick.cpp), the checks on the range text (range.cpp), the counting
// pass (input.cpp), the resolution of the range into start and end ordinals
// (range.cpp), the checks on the range, the split (split.cpp) and the
// report. When no end of the range needs the number of sequences, the split
// is the only pass over the input: it counts the sequences while it routes
// them, and it starts where the counting pass would, so that an input that
// cannot be opened or read is reported at the same point.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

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
// which is gone when the run ends; a run that reads its input only once
// (`read_once`) reads such an input as it is. Messages name the input as the
// user did and go to `err`.
class Input {
  public:
    Input(std::string name, seq::Messages& err, bool read_once = false)
        : name_(std::move(name)), err_(err), read_once_(read_once) {}
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    seq::Messages& err() const { return err_; }
    // Opens the input for one pass, reporting what goes wrong; `fd` is set
    // when the result is ok. Every descriptor opened is given back to done().
    PassResult open(int& fd);
    void done(int fd);
    void report_read_error(int error) const { err_.read_error(name_, error); }

  private:
    PassResult copy_once(int fd);
    PassResult copy_failed(int error) const;

    std::string name_;
    seq::Messages& err_;
    bool read_once_;
    int copy_ = -1; // the temporary copy, once made
};

// One reading of the input from its start: the input is open while the
// reading lives.
class Reading {
  public:
    explicit Reading(Input& input);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    // How the opening went; the lines are there only when it went ok.
    PassResult opened() const { return opened_; }
    seq::LineReader& in() { return *reader_; }
    int fd() const { return fd_; }
    // After the last line: ok at the end of the input, failed after a read
    // error, which is reported.
    PassResult end() const;

  private:
    Input& input_;
    int fd_ = -1;
    PassResult opened_;
    std::optional<seq::LineReader> reader_;
};

// Counts the sequences of the input: one more than its separator lines.
// Reports an input that cannot be opened or read; `dol_value` is then 0.
PassResult cnv_dol_init(Input& input, std::int64_t& dol_value);

// The checks on the range text: its length, then its characters. Reports
// the first failure and returns false.
bool check_range_text(std::string_view text, seq::Messages& err);

// True when an end of the range needs the number of sequences: "$" or "M",
// an empty end, or title numbers, which are looked up in the input.
bool needs_count(std::string_view text, bool t_opt_flag);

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

// What the copying pass counted: the sequences it selected, and all the
// sequences it met (one more than the separator lines), or only those up to
// the end of the range when it was not asked to count to the end.
struct CopyCounts {
    std::int64_t selected = 0;
    std::int64_t sequences = 1;
};

// The copying pass: writes the leading blank line to the file that does not
// receive sequence 1, with the end of the first line of `in` (a newline when
// it has none), then routes every line of `in`. Without `count_to_end`, the
// lines after the range go to `others` without being counted: a run that
// reports no count need not pay for it.
CopyCounts copy_sequences(seq::LineReader& in, seq::Writer& selected, seq::Writer& others,
                          Range range, bool count_to_end = true);

// The split: the pass that opens the two outputs and routes the input into
// them.
class Split {
  public:
    explicit Split(Input& input) : input_(input) {}

    // Opens the input and reads its first lines, before any output is made:
    // a run that reads its input once starts here, where the counting pass
    // would, so that an input that cannot be opened or read is reported
    // where that pass reports it. route() starts on its own otherwise.
    PassResult start();
    // Routes the whole input to the two outputs and closes them, counting
    // as copy_sequences() does. Empty after a failure, which is reported.
    std::optional<CopyCounts> route(Range range, bool count_to_end = true);

  private:
    Input& input_;
    std::optional<Reading> reading_;
    std::string_view first_; // the first lines, read by start()
    bool has_first_ = false;
};

// The three lines of the report: the selected sequences and the others,
// each of `dol_value`, then the thanks.
std::string report(Range range, std::int64_t selected, std::int64_t dol_value, bool t_opt_flag);

// The program: see program.hpp for the shape every program has. Standard
// input answers the file-name prompt; QUIET_RANGEPICK, when set, silences
// the report.
int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io);

} // namespace rangepick
