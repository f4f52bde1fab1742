#pragma once
// Joins sequence files into one: a single leading blank line, then the
// sequences of every file in order, with one separator line at each join.
//
// The line ends that chainup writes of its own follow the files: the leading
// blank line takes the end of the first line of the first file read, and a
// separator line the end of the first line of the file it comes before, so
// files of CR LF lines are joined into one.

#include <span>
#include <string>
#include <string_view>

#include "line.hpp"
#include "line_reader.hpp"
#include "program.hpp"
#include "writer.hpp"

namespace chainup {

// How the lines of one file ended.
enum class FileEnd {
    done,           // every line was read
    no_first_line,  // the file holds no line at all
    no_second_line, // the file holds nothing but its leading blank line
    read_error,     // reading failed; in.error() tells why
};

// Appends files, one after another, to one output, which begins with its
// leading blank line.
class Joiner {
  public:
    explicit Joiner(seq::Writer& out) : out_(out) {}
    Joiner(const Joiner&) = delete;
    Joiner& operator=(const Joiner&) = delete;

    // Appends the lines of one file: its leading blank line (a lone newline,
    // after a byte-order mark on the first line) is dropped, and so is a
    // separator line that closes the file. Before them goes the output's
    // leading blank line, when no file has written it yet. With
    // `separator_first`, a separator line goes before the file's lines, once
    // the file is known to hold a line to follow it; when the output so far
    // does not end a line, a line end is written first, so that the
    // separator stands on a line of its own.
    FileEnd append(seq::LineReader& in, bool separator_first);

    // Writes the leading blank line, a newline, when no file has written it:
    // none could be read.
    void finish() { write_leading_blank_line(seq::newline); }

  private:
    void write_leading_blank_line(std::string_view end);
    // A separator line with the line end `end`, on a line of its own: when
    // the output so far does not end a line, `end` goes first.
    void write_separator(std::string_view end);
    // Copies a file's lines from `lines`, the first run of them, to its end;
    // `first_of_file` when that run begins with the file's first line.
    FileEnd copy_lines(seq::LineReader& in, std::string_view lines, bool first_of_file);

    seq::Writer& out_;
    seq::LineEnds ends_; // of every line read so far
    std::string held_;   // a separator line that may close a file
    bool leading_written_ = false;
};

// The program: every argument names a file, "-" standard input (each "-"
// reading on from where standard input stands), unless the one argument asks
// for the help or the version (help.hpp). Writes the leading blank line,
// then each file in order. Files that cannot be opened or read are reported
// on standard error and skipped; the separator before a file depends only on
// its position among the arguments. Returns 0, 1 when some file could not be
// opened or read, 2 when a file is empty and 3 when a file holds only its
// leading blank line; the last two end the run at once.
int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io);

} // namespace chainup
