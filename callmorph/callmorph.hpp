#pragma once
// callmorph: a filter for the text of square-dance sequences. One keyword
// chooses what it does to each line of standard input: remap the dancers of
// the pictures, remove the pictures, lower the capitals outside them, squeeze
// empty lines, exchange the words for heads and sides, or add one to the
// number at the end of a single line.
//
// Where each rule lives:
//   callmorph.hpp    the keywords (the table below)
//   callmorph.cpp    the choice of operation, the help and usage texts
//   designators.cpp  picture designators and the mapping of each dancer mode
//   pictures.cpp     picture removal ("rmpic") and lowering ("lower")
//   exchange.cpp     the heads and sides exchange ("switchhs")
//   add_one.cpp      "add1"
//   line_loop.cpp    the line loop and its steps, "join" among them

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "line_reader.hpp"
#include "program.hpp"
#include "writer.hpp"

namespace callmorph {

// What the command line asks for. `dancer_mode` is 0 (no dancer keyword) or
// 1 to 15; the flags are only ever set, never cleared.
struct Settings {
    int dancer_mode = 0;
    bool lower_flag = false;
    bool join_flag = false;
    bool add1_flag = false;
    bool rmpic_flag = false;
    bool switchhs_flag = false;
};

// A keyword of the command line: a dancer keyword chooses a dancer mode, an
// operation keyword sets a flag.
struct Keyword {
    std::string_view word;
    int dancer_mode;      // 1 to 15 for a dancer keyword, else 0
    bool Settings::*flag; // the flag an operation keyword sets, else null
};

// Every argument is compared with these, in this order, and the help names
// them all. The spellings with a blank match only when the blank lies inside
// one argument.
inline constexpr Keyword keywords[] = {
    {"all", 1, nullptr},
    {"heads", 2, nullptr},
    {"sides", 3, nullptr},
    {"headboys", 4, nullptr},
    {"head boys", 4, nullptr},
    {"head-boys", 4, nullptr},
    {"headgirls", 5, nullptr},
    {"head girls", 5, nullptr},
    {"head-girls", 5, nullptr},
    {"sideboys", 6, nullptr},
    {"side boys", 6, nullptr},
    {"side-boys", 6, nullptr},
    {"sidegirls", 7, nullptr},
    {"side girls", 7, nullptr},
    {"side-girls", 7, nullptr},
    {"boys", 8, nullptr},
    {"girls", 9, nullptr},
    {"mn1", 10, nullptr},
    {"boysmn1", 11, nullptr},
    {"boys-mn1", 11, nullptr},
    {"girlsmn1", 12, nullptr},
    {"girls-mn1", 12, nullptr},
    {"partner", 13, nullptr},
    {"headpartner", 14, nullptr},
    {"sidepartner", 15, nullptr},
    {"lower", 0, &Settings::lower_flag},
    {"join", 0, &Settings::join_flag},
    {"add1", 0, &Settings::add1_flag},
    {"rmpic", 0, &Settings::rmpic_flag},
    {"switchhs", 0, &Settings::switchhs_flag},
};

enum class Operation { add1, usage, line_loop };

// Looks every argument up among the keywords; a later dancer keyword replaces
// an earlier one and an unknown argument is passed over. With no arguments at
// all, an invocation name that contains "rmpic" selects picture removal.
Settings parse_arguments(std::string_view invocation_name, std::span<const std::string_view> args);

// The operation the settings and the number of arguments lead to.
Operation choose_operation(const Settings& settings, std::size_t argument_count);

// The usage text, written to standard output, with the program's name.
std::string usage_text(std::string_view program);

// What standard error says of a single argument that is no keyword:
// "unknown keyword: WORD", and " (did you mean KEYWORD?)" when a keyword, any
// of its spellings, is at most two letters inserted, removed or changed away
// from WORD, compared without regard to case: the nearest, the first in the
// table on a tie. Without the program's name and the newline.
std::string unknown_keyword_message(std::string_view word);

// The position of the first occurrence of `pattern` in `text`, or npos. An
// empty pattern is found at 0 of a non-empty text, never in an empty text.
std::size_t strgrep(std::string_view pattern, std::string_view text);

// True when position i of the line holds the letter of a picture designator:
// a couple number 1-4, "B" or "G", and a facing mark "^", "V", "<" or ">".
bool is_picture_designator(std::string_view line, std::size_t i);

// Rewrites, in place, the picture designator whose letter is at position i
// for the given dancer mode (0 changes nothing). Bytes that form no
// designator there are left alone.
void remap_designator(int dancer_mode, char* line, std::size_t i);

// True for a non-empty text of blanks and single dots, each dot with a blank
// before it and a blank or the end of the text after it. The text is a line
// without its end.
bool is_dots_line(std::string_view line);

// Exchanges, in place, the first head word and the first side word of each
// pair, in capitals and in small letters, and turns "outheads" into
// "outsides". The length of the text never changes.
void switch_heads_sides(std::string& text);

// The line written by "add1" for the text of a line (without its end): one
// is added to the number after the last space, or to the whole text when it
// holds no space. The result carries no line end.
std::string add_one(std::string_view line);

// The program: see program.hpp for the shape every program has. It reads
// standard input only for the operation chosen, and reports a failed read.
int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io);

// The line loop under the given settings, whatever their combination, until
// the input ends (status 0) or a read fails (status 1, reported by the
// caller). Write failures are left for the caller to find when it finishes
// `out`.
int filter_lines(const Settings& settings, seq::LineReader& in, seq::Writer& out);

// The same loop taking every line on its own through all the steps, as the
// general case does; the faster paths that filter_lines takes for a single
// keyword must give the same output.
int filter_lines_one_by_one(const Settings& settings, seq::LineReader& in, seq::Writer& out);

// "add1": the first line with one added to its number; status 0 when a line
// was read, 1 when there is none (or reading it failed).
int add_one_to_first_line(seq::LineReader& in, seq::Writer& out);

} // namespace callmorph
