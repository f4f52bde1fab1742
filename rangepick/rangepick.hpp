#pragma once
// Cutting a range of sequences out of a sequence file.
//
// The sequences inside the range go to 00reader.txt, all others to
// 0Xreader.txt, in the current directory; a report of the counts goes to
// standard error. With the option c the selected sequences go to standard
// output instead, and no file is made; `rangepick -l FILE` lists the
// sequences of a file.
//
// A run goes through these stages, in this order: the arguments
// (rangepick.cpp), the checks on the range text (range.cpp), the counting
// pass (input.cpp), the resolution of the range into start and end ordinals
// (range.cpp), the checks on the range, the split (split.cpp) and the
// report. When no end of the range needs the number of sequences, the split
// is the only pass over the input: it counts the sequences while it routes
// them, and it starts where the counting pass would, so that an input that
// cannot be opened or read is reported at the same point.
//
// A split writes both outputs under temporary names beside them and puts
// them in place only once all of it has succeeded: a run that fails leaves
// the files of the last run as they were. The title lookup and the listing
// walk the sequences' first lines alike (heads.cpp).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "line_reader.hpp"
#include "program.hpp"
#include "system.hpp"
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

// The calls a run makes on the files it reads and writes. They are those of
// the system layer; a test puts others in their place to make one fail.
struct FileCalls {
    int (*open_input)(const std::string& path) = seq::sys::open_input;
    int (*create_unique)(const std::string& prefix, const std::string& suffix,
                         std::string& path) = seq::sys::create_unique;
    bool (*replace)(const std::string& from, const std::string& to) = seq::sys::replace;
};

struct InputOptions {
    // The input is read by one pass only: one that cannot be read twice
    // needs no copy.
    bool read_once = false;
    // Standard input, which the name "-" stands for; without it, "-" is the
    // name of a file.
    seq::LineReader* standard_input = nullptr;
    FileCalls calls = {};
};

// The input file, read from its start by every pass. A file is opened
// afresh by its name each time. An input that cannot be read twice (a
// pipe, a FIFO, a terminal, standard input) is copied, the first time it is
// opened, into a temporary file in TMPDIR, which every pass then reads from
// its start and which is gone when the run ends; a run that reads its input
// only once reads such an input as it is. Messages name the input as the
// user did and go to `err`.
class Input {
  public:
    Input(std::string name, seq::Messages& err, InputOptions options = {})
        : name_(std::move(name)), err_(err), options_(options) {}
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    seq::Messages& err() const { return err_; }
    // Opens the input for one pass, reporting what goes wrong. When the
    // result is ok, either `fd` is set, and given back to done() at the end
    // of the pass, or `direct` is: standard input, read as it is.
    PassResult open(int& fd, seq::LineReader*& direct);
    void done(int fd);
    void report_read_error(int error) const { err_.read_error(name_, error); }
    // The input has not stayed the same from one pass to the next.
    void report_changed() const { err_.warn(name_ + " changed between its readings, aborted"); }

  private:
    template <class Fill> PassResult make_copy(Fill fill);
    PassResult copy_once(int fd);
    PassResult copy_standard_input();
    PassResult copy_failed(int error) const;

    std::string name_;
    seq::Messages& err_;
    InputOptions options_;
    int copy_ = -1; // the temporary copy, once made
    // A pass could not open the file: one that a later pass opens has
    // changed in between.
    bool open_failed_ = false;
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
    seq::LineReader& in() { return *in_; }
    // The descriptor read: standard input's when standard input is read
    // as it is.
    int fd() const { return fd_ >= 0 ? fd_ : seq::sys::standard_input; }
    // After the last line: ok at the end of the input, failed after a read
    // error, which is reported.
    PassResult end() const;

  private:
    Input& input_;
    int fd_ = -1;
    PassResult opened_;
    std::optional<seq::LineReader> reader_;
    seq::LineReader* in_ = nullptr;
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

// The first lines of a sequence: the date line and the title line are the
// first and the second line after the line that opens it (the first line of
// the input for sequence 1, a separator line for the others), as read, with
// their ends; empty when the sequence has no such line.
struct SequenceHead {
    std::int64_t ordinal = 0;
    std::optional<std::string_view> date_line;
    std::optional<std::string_view> title_line;
};

// The heads of the sequences of an input, in order, numbered as the
// counting and copying passes number them: a separator line that is the
// first line of the input closes an empty sequence 1. Every sequence has a
// head, an empty one too; an empty input holds one sequence.
class SequenceHeads {
  public:
    explicit SequenceHeads(seq::LineReader& in) : in_(in) {}
    // The next head; its lines stay valid until the next call. False at the
    // end of the input, or after a read error, which the reader keeps.
    bool next(SequenceHead& head);
    // The end of the first line of the input: a newline when it has none.
    std::string_view first_line_end() const { return first_line_end_; }

  private:
    bool take(SequenceHead& head);

    seq::LineReader& in_;
    std::string_view lines_; // the run of lines being walked
    std::size_t pos_ = 0;
    bool first_ = true;
    bool ended_ = false;
    std::int64_t ordinal_ = 1;
    int position_ = 0;   // lines since the one that opened the sequence
    bool given_ = false; // the head of the open sequence was handed out
    std::string date_;   // the date line, kept past the run it came in
    std::string_view first_line_end_ = "\n";
};

// The title number of a title line (its text, without its end): the plain
// number after its last space; empty when it has no space.
std::optional<std::int64_t> title_number(std::string_view title);

// Writes one line per sequence of the input to `out`: its ordinal, its title
// number, its date line and its title line (without their ends), set apart
// by tabs, each line ended as the first line of the input ends. Empty
// fields where there is no such line or number. Returns the status.
int list_sequences(Input& input, seq::Writer& out);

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

// An output file of the split. It is written under a temporary name in its
// folder, which says what it is, and put in place by its name only when
// the whole split has succeeded; until then the file of that name keeps
// what it held, and the temporary file is removed when the output goes
// unfinished. An output that is a symbolic link, a file with more than one
// name, something other than a file (a device), or a file in a folder where
// no new file can be made, is written in place, through its name, and
// emptied only once every output of the split is open.
class OutputFile {
  public:
    OutputFile(const char* name, const FileCalls& calls, seq::Messages& err)
        : name_(name), calls_(calls), err_(err) {}
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False after "can't open file: NAME".
    bool open();
    // Empties an output written in place that is a file, for the split to
    // fill; false after "can't open file: NAME".
    bool empty_in_place();
    seq::Writer& out() { return *writer_; }
    // Writes out what is buffered and closes the file; false after the
    // message.
    bool close();
    // True while the output waits under its temporary name.
    bool is_temporary() const { return !temporary_.empty(); }
    // False, after the message, when the file of the name could not be
    // replaced: another program holds it open, where that matters.
    bool replaceable() const;
    // Puts the file in place; false after the message, the old file in
    // place. With `keep`, the file it replaces is kept aside, under a
    // temporary name beside it, for take_back() or drop_old().
    bool put_in_place(bool keep = false);
    // Undoes put_in_place() with `keep`: the old file goes back to its
    // name, or, where there was none, the new one is removed. False after
    // the message, which names the file the old one is still kept in.
    bool take_back();
    // Removes the old file kept aside: the new one stays.
    void drop_old();

  private:
    int create_beside(std::string& path);
    void write_in_place(int fd);
    bool keep_old();
    bool put_back_old();
    void cannot_replace(int error) const;
    void discard();

    const char* name_;
    FileCalls calls_;
    seq::Messages& err_;
    std::string temporary_; // empty when written in place
    int in_place_ = -1;     // the file written in place, held by the writer
    std::optional<seq::Writer> writer_;
    bool keeping_ = false; // the old file is kept aside, or there was none
    std::string kept_;     // where it is kept; empty when there was none
};

// Where the split sends the selected sequences.
enum class Destination {
    files,           // 00reader.txt, and the others to 0Xreader.txt
    standard_output, // standard output; the others nowhere
};

// The split: the pass that opens the two outputs and routes the input into
// them.
class Split {
  public:
    Split(Input& input, const FileCalls& calls = {}) : input_(input), calls_(calls) {}
    ~Split();
    Split(const Split&) = delete;
    Split& operator=(const Split&) = delete;

    // Opens the input and reads its first lines, before any output is made:
    // a run that reads its input once starts here, where the counting pass
    // would, so that an input that cannot be opened or read is reported
    // where that pass reports it. route() starts on its own otherwise.
    PassResult start();
    // Routes the whole input to the outputs and closes them, counting as
    // copy_sequences() does. Nothing is in place yet: the outputs are held
    // under temporary names, and what goes to standard output in a
    // temporary file, so that a run that fails from here on leaves no trace
    // of the split. Empty after a failure, which is reported.
    std::optional<CopyCounts> route(Range range, bool count_to_end = true,
                                    Destination destination = Destination::files);
    // Puts the outputs in place, or writes the selected sequences to `out`.
    // False after a failure, which is reported.
    bool finish(seq::Writer& out);

  private:
    std::optional<CopyCounts> route_to(Range range, bool count_to_end, seq::Writer* selected,
                                       seq::Writer* others);
    bool open_spool();

    Input& input_;
    FileCalls calls_;
    std::optional<Reading> reading_;
    std::string_view first_; // the first lines, read by start()
    bool has_first_ = false;
    std::optional<OutputFile> selected_;
    std::optional<OutputFile> others_;
    int spool_ = -1; // the selected sequences on their way to standard output
};

// The three lines of the report: the selected sequences and the others,
// each of `dol_value`, then the thanks.
std::string report(Range range, std::int64_t selected, std::int64_t dol_value, bool t_opt_flag);

// The program: see program.hpp for the shape every program has. Standard
// input answers the file-name prompt, and is the input named "-";
// QUIET_RANGEPICK, when set, silences the report.
int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io);
// The same, making its calls on files through `calls`.
int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io,
        const FileCalls& calls);

} // namespace rangepick
