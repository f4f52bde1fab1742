#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "program.hpp"
#include "rangepick.hpp"
#include "run_program.hpp"
#include "system.hpp"
#include "text.hpp"

using namespace std::string_literals;
using rangepick::Range;
using testing_support::crlf;

namespace {

// Standard error in a string: what the messages of a run would write there.
struct Errors {
    std::string text;
    seq::Writer writer{&text};
    seq::Messages messages{writer, "rangepick"};
};

TEST(PieceValue, ReadsLastSequenceMarksAndPlainNumbers) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"12", 12},
        {"007", 7},
        {"$", 40},
        {"M", 40},
        {"M-3", 37},
        {"$-3", 37},
        {"M-3-1", 37},
        {"M-0", 40},
        {"M-", 40},
        {"M--3", 40},
        {"M5", 40},
        {"MM-3", 40},
        {"5M", 5},
        {"5-3", 5},
        {"-3", -3},
        {"--3", 0},
        {"-", 0},
        {"", 0},
        // Numbers are 64-bit, clamped to that range.
        {"99999999999", 99999999999},
        {"-99999999999", -99999999999},
        {"M-99999999999", 40 - 99999999999},
        {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
    };
    for (const auto& [piece, value] : cases)
        EXPECT_EQ(rangepick::piece_value(piece, 40), value) << piece;
    // Far below the 64-bit range, the offset still clamps instead of wrapping.
    EXPECT_EQ(rangepick::piece_value("M-9223372036854775807", -10), INT64_MIN);
    // The last sequence of a file of more than 2^31 of them.
    EXPECT_EQ(rangepick::piece_value("M-1", 2147483654), 2147483653);
}

TEST(ResolveRange, TurnsEveryFormIntoStartAndEnd) {
    const std::pair<const char*, Range> cases[] = {
        {",12", {1, 12}}, {",M-3", {1, 37}},  {"5,12", {5, 12}}, {"M-61,M-30", {-21, 10}},
        {"5,", {5, 40}},  {"$-2,", {38, 40}}, {"12", {1, 12}},   {"", {1, 0}},
        {"-3", {1, -3}},  {"0,5", {0, 5}},    {",", {1, 40}},    {"$", {1, 40}},
        {"M-3", {1, 37}}, {"M", {1, 40}},     {"5,M", {5, 40}},  {"1,$-0", {1, 40}},
    };
    Errors errors;
    rangepick::Input unused("unused", errors.messages);
    for (const auto& [text, range] : cases)
        EXPECT_EQ(rangepick::resolve_range(text, 40, false, unused), std::optional(range)) << text;
}

TEST(CheckRangeCharacters, NamesTheFirstOffendingByte) {
    const std::string two = "rangepick: argument has 2 ',' characters, aborted";
    const std::string other = "rangepick: argument has unexpected characer(s), aborted";
    const std::pair<const char*, std::string> cases[] = {
        {"1,2", ""},     {"M-61,M-30", ""}, {"$,", ""},     {"", ""},        {"1,2,3", two},
        {"1x,2", other}, {"x,1,2", other},  {"1,2,x", two}, {"1 ,2", other}, {"m,2", other},
    };
    for (const auto& [text, message] : cases) {
        Errors errors;
        EXPECT_EQ(rangepick::check_range_text(text, errors.messages), message.empty()) << text;
        EXPECT_EQ(errors.text, message.empty() ? "" : message + "\n") << text;
    }
}

// Three well-formed sequences of three lines each after the leading blank line.
const std::string three = "\nMon a\nT 1\nb1\n\f\nTue a\nT 2\nb2\n\f\nWed a\nT 3\nb3\n";

struct CopyCase {
    const char* name;
    std::string input;
    Range range;
    std::string selected;
    std::string others;
    std::int64_t count;
};

// Routed alike whether the sequences after the range are counted or not.
void expect_copy(const CopyCase& c, std::size_t chunk) {
    for (bool count_to_end : {true, false}) {
        auto in = seq::LineReader::from_memory(c.input, chunk);
        std::string selected, others;
        seq::Writer selected_out(&selected), others_out(&others);
        rangepick::CopyCounts counts =
            rangepick::copy_sequences(in, selected_out, others_out, c.range, count_to_end);
        selected_out.close();
        others_out.close();
        std::string where = std::string(c.name) + ", chunk " + std::to_string(chunk) +
                            (count_to_end ? "" : ", not counted to the end");
        EXPECT_EQ(selected, c.selected) << where;
        EXPECT_EQ(others, c.others) << where;
        EXPECT_EQ(counts.selected, c.count) << where;
    }
}

TEST(CopySequences, RoutesEveryLine) {
    const CopyCase cases[] = {
        {"middle",
         three,
         {2, 2},
         "\nTue a\nT 2\nb2\n",
         "\nMon a\nT 1\nb1\n\f\nWed a\nT 3\nb3\n",
         1},
        {"first_two",
         three,
         {1, 2},
         "\nMon a\nT 1\nb1\n\f\nTue a\nT 2\nb2\n",
         "\nWed a\nT 3\nb3\n",
         2},
        {"last_two",
         three,
         {2, 3},
         "\nTue a\nT 2\nb2\n\f\nWed a\nT 3\nb3\n",
         "\nMon a\nT 1\nb1\n\f\n",
         2},
        {"start_beyond_end", three, {5, 9}, "\n", three, 0},
        {"end_beyond_end",
         three,
         {2, 9},
         "\nTue a\nT 2\nb2\n\f\nWed a\nT 3\nb3\n",
         "\nMon a\nT 1\nb1\n\f\n",
         2},
        {"empty_input", "", {1, 1}, "", "\n", 0},
        // The empty last sequence after the closing separator is not selected.
        {"closing_separator", "\nA\n\f\nB\n\f\n", {1, 2}, "\nA\n\f\nB\n", "\n", 2},
        {"open_end_keeps_last_separator", "\nA\n\f\n", {1, 2}, "\nA\n\f\n", "\n", 2},
        {"no_final_newline", "\nA\n\f\nB", {2, 2}, "\nB", "\nA\n\f\n", 1},
        {"nul_bytes", "\n\0A\n\f\n\0\n"s, {2, 2}, "\n\0\n"s, "\n\0A\n\f\n"s, 1},
        // A form feed in the middle of a long line is no separator.
        {"long_line",
         std::string(2047, 'x') + "\f" + std::string(952, 'y') + "\n\f\nB\n",
         {2, 2},
         "\nB\n",
         std::string(2047, 'x') + "\f" + std::string(952, 'y') + "\n\f\n",
         1},
    };
    for (const auto& c : cases)
        for (std::size_t chunk : {3u, 4096u})
            expect_copy(c, chunk);
}

const std::string mark = "\xEF\xBB\xBF";

// Lines that end in CR LF are routed as whole lines with their ends, and the
// leading blank line takes the end of the input's first line. Refills of one
// to three bytes part a CR from its newline. The counting pass, reading the
// same file, meets as many sequences as the copying pass.
TEST(CopySequences, RoutesCrLfLinesWhole) {
    const CopyCase cases[] = {
        {"middle",
         crlf(three),
         {2, 2},
         crlf("\nTue a\nT 2\nb2\n"),
         crlf("\nMon a\nT 1\nb1\n\f\nWed a\nT 3\nb3\n"),
         1},
        {"first_two",
         crlf(three),
         {1, 2},
         crlf("\nMon a\nT 1\nb1\n\f\nTue a\nT 2\nb2\n"),
         crlf("\nWed a\nT 3\nb3\n"),
         2},
        {"last_two",
         crlf(three),
         {2, 3},
         crlf("\nTue a\nT 2\nb2\n\f\nWed a\nT 3\nb3\n"),
         crlf("\nMon a\nT 1\nb1\n\f\n"),
         2},
        {"closing_separator", crlf("\nA\n\f\nB\n\f\n"), {1, 2}, crlf("\nA\n\f\nB\n"), "\r\n", 2},
        {"last_line_without_end", "\r\nA\r\n\f\r\nB", {2, 2}, "\r\nB", "\r\nA\r\n\f\r\n", 1},
        {"mixed_first_line_crlf",
         "\r\nA\n\f\nB\r\n\f\r\nC\n",
         {2, 2},
         "\r\nB\r\n",
         "\r\nA\n\f\nC\n",
         1},
        {"mixed_first_line_lf", "\nA\r\n\f\r\nB\r\n", {2, 2}, "\nB\r\n", "\nA\r\n\f\r\n", 1},
        // A CR before anything but a newline is text: "\r\f" opens no
        // separator line, and a last line may end in a lone CR.
        {"lone_cr_is_text",
         "\r\nA\rB\r\n\r\f\r\n\f\r\nC\r",
         {2, 2},
         "\r\nC\r",
         "\r\nA\rB\r\n\r\f\r\n\f\r\n",
         1},
        {"one_line_without_end", "A\r", {2, 2}, "\n", "A\r", 0},
        {"lone_cr_alone", "\r", {1, 1}, "\r", "\n", 1},
        // A byte-order mark before the form feed of the first line leaves it
        // a separator line, which closes an empty sequence 1.
        {"marked_separator_opens_file",
         mark + "\f\r\nMon\r\nT 5\r\n",
         {2, 2},
         "\r\nMon\r\nT 5\r\n",
         mark + "\f\r\n",
         1},
        {"marked_separator_closes_range",
         mark + "\f\r\nMon\r\nT 5\r\n",
         {1, 1},
         "",
         "\r\nMon\r\nT 5\r\n",
         1},
        {"marked_separator_without_end", mark + "\f", {2, 2}, "\n", mark + "\f", 0},
        {"mark_before_blank_line",
         mark + "\r\nA\r\n\f\r\nB\r\n",
         {2, 2},
         "\r\nB\r\n",
         mark + "\r\nA\r\n\f\r\n",
         1},
        // Only the first line of the input may carry the mark.
        {"mark_on_a_later_line",
         "\r\nA\r\n" + mark + "\f\r\nB\r\n",
         {1, 1},
         "\r\nA\r\n" + mark + "\f\r\nB\r\n",
         "\r\n",
         1},
    };
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        for (std::size_t chunk : {1u, 2u, 3u, 4096u})
            expect_copy(c, chunk);
        dir.write("in.seq", c.input);
        std::int64_t dol_value = 0;
        Errors errors;
        rangepick::Input input(dir.file("in.seq"), errors.messages);
        EXPECT_EQ(rangepick::cnv_dol_init(input, dol_value), rangepick::PassResult::ok);
        auto in = seq::LineReader::from_memory(c.input);
        std::string selected, others;
        seq::Writer selected_out(&selected), others_out(&others);
        EXPECT_EQ(rangepick::copy_sequences(in, selected_out, others_out, c.range).sequences,
                  dol_value)
            << c.name;
    }
}

// Ordinals and counts are 64-bit. A file of more than 2^31 sequences is
// far too large for a test, so the count of one is fed in where the counting
// pass would give it: the range it resolves to, the routing of a range that
// reaches past 2^31, and the report all keep the true numbers.
TEST(CopySequences, CountsAndRoutesPastTwoToTheThirtyFirst) {
    const std::int64_t big = (std::int64_t{1} << 31) + 6;
    Errors errors;
    rangepick::Input unused("unused", errors.messages);
    EXPECT_EQ(rangepick::resolve_range("M-1,$", big, false, unused),
              std::optional(Range{big - 1, big}));
    EXPECT_EQ(rangepick::resolve_range(",", big, false, unused), std::optional(Range{1, big}));
    const CopyCase cases[] = {
        {"end_past_2_31",
         three,
         {2, big},
         "\nTue a\nT 2\nb2\n\f\nWed a\nT 3\nb3\n",
         "\nMon a\nT 1\nb1\n\f\n",
         2},
        {"start_past_2_31", three, {big - 1, big}, "\n", three, 0},
    };
    for (const CopyCase& c : cases)
        expect_copy(c, 4096);
    EXPECT_EQ(rangepick::report(Range{big - 1, big}, 2, big, false),
              "00reader.txt is created (2 from 2147483654 sequence(s))\n"
              "0Xreader.txt is created (2147483652 from 2147483654 sequence(s))\n"
              "Thank you for using rangepick V2.0, Tavrin.\n");
    std::string with_t = rangepick::report(Range{big - 1, big}, 2, big, true);
    EXPECT_EQ(with_t.substr(0, with_t.find('\n')),
              "00reader.txt is created, start-end: 2147483653-2147483654, 2 from 2147483654 "
              "sequence(s)");
}

struct LookupCase {
    const char* name;
    std::string file;
    std::int64_t number;
    std::int64_t ordinal;
    std::string err;
};

// Looks up each number in its file: the ordinal found and the messages.
void expect_lookups(std::span<const LookupCase> cases) {
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        dir.write("in.seq", c.file);
        Errors errors;
        rangepick::Input input(dir.file("in.seq"), errors.messages);
        std::optional<std::int64_t> found = rangepick::search_seq_no(input, c.number);
        EXPECT_EQ(found, std::optional(c.ordinal)) << c.name;
        EXPECT_EQ(errors.text, c.err) << c.name;
    }
}

TEST(SearchSeqNo, FindsTheFirstSequenceWithTheTitleNumber) {
    const std::string titled = "\nMon\nTitle 12\nx\n\f\nTue\nTitle -5\n\f\nWed\nTitle\t 12a\n\f\n"
                               "Thu\nends in space \n\f\nFri\nlast 12";
    const LookupCase cases[] = {
        {"first_match_wins", titled, 12, 1, ""},
        {"negative", titled, -5, 2, ""},
        {"space_then_tab", titled + "\f\nSat\nx\t7\n", 7, 0, ""},
        {"trailing_space_is_zero", titled, 0, 4, ""},
        {"no_match", titled, 99, 0, ""},
        {"last_line_without_newline", "\nMon\nT 3\n\f\nTue\nT 44", 44, 2, ""},
        {"title_without_space", "\nMon\nT 1\n\f\nTue\nNoSpace\n", 9, 2,
         "rangepick: -t opt tile line error: NoSpace\n"},
        {"title_without_space_last_line", "\nMon\nNoSpace", 9, 1,
         "rangepick: -t opt tile line error: NoSpace\n"},
        // A separator line first closes an empty sequence 1, as counting sees it.
        {"leading_separator", "\f\nMon\nT 5\n\f\nTue\nT 6\n", 5, 2, ""},
        {"leading_separator_next", "\f\nMon\nT 5\n\f\nTue\nT 6\n", 6, 3, ""},
        {"no_leading_blank", "Mon\nT 1\nbody 7\n", 7, 1, ""},
        {"long_title", "\nMon\n" + std::string(3000, 'x') + " 31\n", 31, 1, ""},
    };
    expect_lookups(cases);
}

// The title is the title line without its end, whichever end it has; the
// lookup numbers a separator line behind a byte-order mark as the other
// passes do.
TEST(SearchSeqNo, ReadsTitlesOfCrLfLines) {
    const LookupCase cases[] = {
        {"crlf_title", crlf("\nMon\nT 10\n\f\nTue\nBasic 7\n"), 7, 2, ""},
        {"mixed_ends", "\nMon\r\nT 3\n\f\r\nTue\nT 4\r\n", 4, 2, ""},
        {"crlf_last_line_without_end", "\r\nMon\r\nT 3\r\n\f\r\nTue\r\nT 44", 44, 2, ""},
        {"title_without_space", crlf("\nMon\nNoSpace\n"), 9, 1,
         "rangepick: -t opt tile line error: NoSpace\n"},
        // A CR not before a newline is a byte of the title.
        {"title_without_space_lone_cr", "\r\nMon\r\nNoSpace\r", 9, 1,
         "rangepick: -t opt tile line error: NoSpace\r\n"},
        {"marked_separator_first", mark + crlf("\f\nMon\nT 5\n\f\nTue\nT 6\n"), 6, 3, ""},
        {"marked_blank_line_first", mark + crlf("\nMon\nT 5\n"), 5, 1, ""},
    };
    expect_lookups(cases);
}

TEST(SearchSeqNo, ReportsFilesItCannotUse) {
    testing_support::TempDir dir;
    Errors missing_errors;
    rangepick::Input missing(dir.file("missing"), missing_errors.messages);
    EXPECT_EQ(rangepick::search_seq_no(missing, 3), std::optional<std::int64_t>(1));
    EXPECT_EQ(missing_errors.text, "rangepick: can't open file: " + dir.file("missing") + "\n");
    Errors folder_errors;
    rangepick::Input folder(dir.path(), folder_errors.messages);
    EXPECT_EQ(rangepick::search_seq_no(folder, 3), std::nullopt);
    EXPECT_EQ(folder_errors.text, "rangepick: read error: " + dir.path() + ": Is a directory\n");
}

TEST(ResolveRange, LooksUpTitleNumbersUnderT) {
    testing_support::TempDir dir;
    dir.write("in.seq", "\nMon\nT 10\n\f\nTue\nT 20\n\f\nWed\nT 30\n\f\nThu\nT 3\n");
    Errors errors;
    rangepick::Input file(dir.file("in.seq"), errors.messages);
    const std::pair<const char*, Range> cases[] = {
        {"20,30", {2, 3}}, {",20", {1, 2}}, {"20,", {2, 4}},  {"30", {1, 3}}, {"10,$", {1, 0}},
        {"5,$", {0, 0}},   {"$,$", {0, 0}}, {"M-1,", {4, 4}}, {",", {1, 4}},
    };
    for (const auto& [text, range] : cases)
        EXPECT_EQ(rangepick::resolve_range(text, 4, true, file), std::optional(range)) << text;
}

// --- Runs of the whole program, in a folder of their own ---------------------

// Makes a scratch folder the current one while it lives: the outputs of a
// run land there.
class InFolder {
  public:
    InFolder() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir_.path());
    }
    ~InFolder() { std::filesystem::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

    const testing_support::TempDir& dir() const { return dir_; }

  private:
    testing_support::TempDir dir_;
    std::filesystem::path previous_;
};

seq::MemoryRun run_rangepick(std::vector<std::string_view> args, std::string_view input = {},
                             std::size_t chunk = seq::LineReader::default_block) {
    return seq::run_in_memory(rangepick::run, "rangepick", args, input, {}, chunk);
}

struct ListCase {
    const char* name;
    std::string file;
    std::string listing;
};

// The listing shows every sequence with the ordinal a range gives it, and
// the date and title lines that -t reads, whatever the layout.
TEST(ListSequences, ShowsTheHeadOfEverySequence) {
    const std::string long_title = std::string(3000, 'x') + " 31";
    const ListCase cases[] = {
        {"well_formed", three, "1\t1\tMon a\tT 1\n2\t2\tTue a\tT 2\n3\t3\tWed a\tT 3\n"},
        // A separator line first closes an empty sequence 1.
        {"first_line_separator", "\f\nMon\nT 5\n\f\nTue\nT 6\n",
         "1\t\t\t\n2\t5\tMon\tT 5\n3\t6\tTue\tT 6\n"},
        // Without the leading blank line, the first line opens sequence 1:
        // the date and title fields are its second and third lines.
        {"no_leading_blank_line", "Mon\nT 1\nbody 7\n", "1\t7\tT 1\tbody 7\n"},
        {"title_forms",
         "\nMon\nNoSpace\n\f\nTue\nends in space \n\f\nWed\nTitle 12a\n\f\nThu\nTitle -5\n",
         "1\t\tMon\tNoSpace\n2\t0\tTue\tends in space \n3\t12\tWed\tTitle 12a\n4\t-5\tThu\tTitle "
         "-5\n"},
        {"empty_last_sequence", "\nMon\nT 1\n\f\n", "1\t1\tMon\tT 1\n2\t\t\t\n"},
        {"short_sequences", "\nMon\n\f\n\f\nTue\nT 2\n", "1\t\tMon\t\n2\t\t\t\n3\t2\tTue\tT 2\n"},
        {"long_title", "\nMon\n" + long_title + "\n", "1\t31\tMon\t" + long_title + "\n"},
        // Every line ends as the file's first line ends.
        {"crlf", crlf(three), crlf("1\t1\tMon a\tT 1\n2\t2\tTue a\tT 2\n3\t3\tWed a\tT 3\n")},
        {"crlf_first_line_only", "\r\nMon\nT 1\n", "1\t1\tMon\tT 1\r\n"},
        {"lf_first_line_only", "\nMon\r\nT 1\r\n", "1\t1\tMon\tT 1\n"},
        {"last_line_without_end", "\nMon\nT 44", "1\t44\tMon\tT 44\n"},
        {"one_line_without_end", "Mon", "1\t\t\t\n"},
        {"empty_file", "", "1\t\t\t\n"},
        // A byte-order mark is looked past when the first line is tested.
        {"marked_separator_first", mark + crlf("\f\nMon\nT 5\n"),
         crlf("1\t\t\t\n2\t5\tMon\tT 5\n")},
        {"marked_blank_line_first", mark + "\nMon\nT 5\n", "1\t5\tMon\tT 5\n"},
    };
    testing_support::TempDir dir;
    for (const ListCase& c : cases) {
        // Refills of one to three bytes part a date line from its title line.
        for (std::size_t chunk : {1u, 2u, 3u, 4096u}) {
            seq::MemoryRun result = run_rangepick({"-l", "-"}, c.file, chunk);
            EXPECT_EQ(result.out, c.listing) << c.name << ", chunk " << chunk;
            EXPECT_EQ(result.err, "") << c.name;
            EXPECT_EQ(result.status, 0) << c.name;
        }
        // As many sequences as the counting pass finds in the same file.
        dir.write("in.seq", c.file);
        Errors errors;
        rangepick::Input input(dir.file("in.seq"), errors.messages);
        std::int64_t dol_value = 0;
        ASSERT_EQ(rangepick::cnv_dol_init(input, dol_value), rangepick::PassResult::ok);
        seq::MemoryRun listed = run_rangepick({"-l", dir.file("in.seq")});
        EXPECT_EQ(listed.out, c.listing) << c.name;
        EXPECT_EQ(static_cast<std::int64_t>(std::count(listed.out.begin(), listed.out.end(), '\n')),
                  dol_value)
            << c.name;
    }
}

TEST(ListSequences, AFileThatCannotBeReadListsNothing) {
    testing_support::TempDir dir;
    seq::MemoryRun missing = run_rangepick({"-l", dir.file("missing")});
    EXPECT_EQ(missing.err, "rangepick: can't open file: " + dir.file("missing") + "\n");
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.status, 1);
    seq::MemoryRun folder = run_rangepick({"-l", dir.path()});
    EXPECT_EQ(folder.err, "rangepick: read error: " + dir.path() + ": Is a directory\n");
    EXPECT_EQ(folder.out, "");
    EXPECT_EQ(folder.status, 1);
}

struct RunCase {
    const char* name;
    std::vector<std::string_view> args;
    std::string input; // standard input
    std::string out;
    std::string err;
    int status;
};

// The option c sends what 00reader.txt would hold to standard output, makes
// no file and writes no report; after any failure standard output holds
// nothing at all. "-" is standard input, read once or copied.
TEST(StandardStreams, SelectedSequencesGoToStandardOutput) {
    const std::string seq2 = "\nTue a\nT 2\nb2\n";
    const std::string seq2_3 = "\nTue a\nT 2\nb2\n\f\nWed a\nT 3\nb3\n";
    const std::string two_commas = "rangepick: argument has 2 ',' characters, aborted\n";
    const RunCase cases[] = {
        {"c", {"-c", "2,2", "in.seq"}, "", seq2, "", 0},
        {"ct", {"-ct", "2,3", "in.seq"}, "", seq2_3, "", 0},
        {"tc", {"-tc", "2,3", "in.seq"}, "", seq2_3, "", 0},
        {"qc", {"-qc", "2,", "in.seq"}, "", seq2_3, "", 0},
        {"cq", {"-cq", "1,1", "in.seq"}, "", "\nMon a\nT 1\nb1\n", "", 0},
        {"tqc", {"-tqc", "3", "in.seq"}, "", three, "", 0},
        {"cqt", {"-cqt", ",", "in.seq"}, "", three, "", 0},
        {"stdin_one_pass", {"-c", "2,2", "-"}, three, seq2, "", 0},
        {"stdin_copied", {"-c", "M-1,", "-"}, three, seq2_3, "", 0},
        {"stdin_titles", {"-ct", "2,$", "-"}, three, seq2_3, "", 0},
        {"title_without_space",
         {"-ct", "9", "-"},
         "\nMon\nNoSpace\n",
         "\nMon\nNoSpace\n",
         "rangepick: -t opt tile line error: NoSpace\n",
         0},
        {"range_refused",
         {"-c", "3,2", "in.seq"},
         "",
         "",
         "rangepick: start sequence number is greater than end sequence number, aborted\n",
         1},
        {"title_not_found",
         {"-ct", "9,9", "in.seq"},
         "",
         "",
         "rangepick: start/end number (0/0) is not a positive number, aborted\n",
         1},
        {"missing_file",
         {"-c", "1,2", "missing"},
         "",
         "",
         "rangepick: can't open file: missing\nrangepick: can't open file: missing\n",
         1},
        {"folder", {"-c", "1,2", "."}, "", "", "rangepick: read error: .: Is a directory\n", 1},
        {"letter_twice", {"-cc", "1,2", "in.seq"}, "", "", "rangepick: unknown option: -cc\n", 1},
        {"other_letter", {"-ctx", "1,2", "in.seq"}, "", "", "rangepick: unknown option: -ctx\n", 1},
        {"dash_alone", {"-", "1,2", "in.seq"}, "", "", "rangepick: unknown option: -\n", 1},
        {"two_commas", {"-c", "1,2,3", "in.seq"}, "", "", two_commas, 1},
    };
    for (const RunCase& c : cases) {
        InFolder folder;
        folder.dir().write("in.seq", three);
        seq::MemoryRun result = run_rangepick(c.args, c.input);
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(folder.dir().names(), std::vector<std::string>{"in.seq"}) << c.name;
    }
}

// Standard input named "-" is split into the two files, read once or copied
// first, and a file named "-" is reached by another name for it.
TEST(StandardStreams, ADashIsStandardInput) {
    const std::string report_1_3 = "00reader.txt is created (1 from 3 sequence(s))\n"
                                   "0Xreader.txt is created (2 from 3 sequence(s))\n"
                                   "Thank you for using rangepick V2.0, Tavrin.\n";
    struct Case {
        std::vector<std::string_view> args;
        std::string err;
        std::string selected;
    };
    const Case cases[] = {
        {{"2,2", "-"}, report_1_3, "\nTue a\nT 2\nb2\n"},
        {{"-q", "M-1,M-1", "-"}, "", "\nTue a\nT 2\nb2\n"},
        {{"-tq", "2,2", "-"}, "", "\nTue a\nT 2\nb2\n"},
        {{"-q", "2,2", "./-"}, "", "\nTue f\nT 2\nf2\n"},
    };
    for (const Case& c : cases) {
        InFolder folder;
        folder.dir().write("-", "\nMon f\nT 1\nf1\n\f\nTue f\nT 2\nf2\n");
        seq::MemoryRun result = run_rangepick(c.args, three, 3);
        EXPECT_EQ(result.status, 0) << c.args[1];
        EXPECT_EQ(result.err, c.err) << c.args[1];
        EXPECT_EQ(folder.dir().read("00reader.txt"), c.selected) << c.args[1];
    }
}

// --- Files that fail at a chosen moment ---------------------------------------

// The calls of a run on its files, each of which can be made to fail at a
// chosen time. A run through run_with_faults() makes its calls here.
struct Faults {
    std::vector<int> failing_opens = {}; // the input opens that fail, counted from 1
    int opens = 0;
    // The input is rewritten at this open, before it is opened.
    int changing_open = 0;
    std::vector<int> failing_creations = {}; // the temporary outputs that cannot be made
    int creations = 0;
    bool unwritable_creations = false;      // those that are made cannot be written
    std::vector<int> failing_replaces = {}; // the renames that fail, counted from 1
    int replaces = 0;

    static Faults now;
    static int open_input(const std::string& path) {
        ++now.opens;
        if (now.opens == now.changing_open)
            testing_support::write_file(path, three + "\f\nThu a\nT 4\n");
        if (std::count(now.failing_opens.begin(), now.failing_opens.end(), now.opens) > 0) {
            errno = EACCES;
            return -1;
        }
        return seq::sys::open_input(path);
    }
    static int create_unique(const std::string& prefix, const std::string& suffix,
                             std::string& path) {
        ++now.creations;
        if (std::count(now.failing_creations.begin(), now.failing_creations.end(), now.creations) >
            0) {
            errno = EACCES;
            return -1;
        }
        int fd = seq::sys::create_unique(prefix, suffix, path);
        if (fd < 0 || !now.unwritable_creations)
            return fd;
        // The file is there, but what was had for it refuses every write.
        seq::sys::close(fd);
        return seq::sys::open_input(path);
    }
    static bool replace(const std::string& from, const std::string& to) {
        ++now.replaces;
        if (std::count(now.failing_replaces.begin(), now.failing_replaces.end(), now.replaces) >
            0) {
            errno = EACCES;
            return false;
        }
        return seq::sys::replace(from, to);
    }
};
Faults Faults::now;

int run_with_faults(std::span<const std::string_view> args, const seq::Environment& env,
                    seq::Streams& io) {
    return rangepick::run(args, env, io,
                          {Faults::open_input, Faults::create_unique, Faults::replace});
}

struct FaultCase {
    const char* name;
    Faults faults;
    std::vector<std::string_view> args;
    bool old_outputs; // 00reader.txt and 0Xreader.txt are there before the run
    std::string err;
    int status;
    std::string out = {};
};

// The outputs of a run that `c` follows: those of the last run, or none.
void write_old_outputs(const InFolder& folder) {
    folder.dir().write("00reader.txt", "old selected\n");
    folder.dir().write("0Xreader.txt", "old others\n");
}

// Runs each case in a folder holding in.seq (and the old outputs), and
// checks that a run that fails leaves the folder as it was.
void expect_faults(std::span<const FaultCase> cases) {
    for (const FaultCase& c : cases) {
        InFolder folder;
        folder.dir().write("in.seq", three);
        if (c.old_outputs)
            write_old_outputs(folder);
        const std::vector<std::string> before = folder.dir().names();
        Faults::now = c.faults;
        seq::MemoryRun result =
            seq::run_in_memory(run_with_faults, "rangepick", c.args, {}, {}, 4096);
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        if (c.status == 0)
            continue;
        EXPECT_EQ(folder.dir().names(), before) << c.name;
        if (c.old_outputs) {
            EXPECT_EQ(folder.dir().read("00reader.txt"), "old selected\n") << c.name;
            EXPECT_EQ(folder.dir().read("0Xreader.txt"), "old others\n") << c.name;
        }
    }
}

// A title lookup that could not open the input, followed by a pass that
// could, met two different inputs: the run ends without a split instead of
// taking the failed lookup's answer. So does a counting pass that could
// not open it. An input that no pass can open is reported by every pass.
TEST(Faults, AnInputOpenedAfterAFailedOpenHasChanged) {
    const std::string cant_open = "rangepick: can't open file: in.seq\n";
    const std::string changed = "rangepick: in.seq changed between its readings, aborted\n";
    const FaultCase cases[] = {
        {"start_lookup",
         {.failing_opens = {2}},
         {"-t", "2,3", "in.seq"},
         true,
         cant_open + changed,
         1},
        {"end_lookup",
         {.failing_opens = {3}},
         {"-t", "1,3", "in.seq"},
         false,
         cant_open + changed,
         1},
        {"counting_pass",
         {.failing_opens = {1}},
         {"-tq", "2,3", "in.seq"},
         true,
         cant_open + changed,
         1},
        {"to_standard_output",
         {.failing_opens = {2}},
         {"-ct", "2,3", "in.seq"},
         false,
         cant_open + changed,
         1},
        {"every_pass",
         {.failing_opens = {1, 2, 3, 4}},
         {"-t", "2,3", "in.seq"},
         true,
         cant_open + cant_open + cant_open + cant_open,
         1},
        // With no number of sequences, "M" is refused before the split.
        {"counting_pass_then_range",
         {.failing_opens = {1}},
         {"M-1,M", "in.seq"},
         true,
         cant_open + "rangepick: start/end number (-1/0) is not a positive number, aborted\n",
         1},
    };
    expect_faults(cases);
}

// A split that fails, at whatever point after its outputs were opened,
// leaves both files as they were, or absent, and no temporary file. A
// folder where no new file can be made has its outputs written in place.
TEST(Faults, AFailedSplitLeavesTheOldFiles) {
    const std::string changed = "rangepick: in.seq changed between its readings, aborted\n";
    const std::string denied = seq::sys::error_text(EACCES);
    const FaultCase cases[] = {
        {"input_changed", {.changing_open = 2}, {"-q", "2,$", "in.seq"}, true, changed, 1},
        {"input_changed_no_old_files",
         {.changing_open = 2},
         {"-q", "2,$", "in.seq"},
         false,
         changed,
         1},
        {"input_changed_to_standard_output",
         {.changing_open = 2},
         {"-c", "2,$", "in.seq"},
         false,
         changed,
         1},
        {"first_output_not_made",
         {.failing_creations = {1}},
         {"-q", "2,3", "in.seq"},
         false,
         "rangepick: can't open file: 00reader.txt\n",
         1},
        {"second_output_not_made",
         {.failing_creations = {2}},
         {"-q", "2,3", "in.seq"},
         false,
         "rangepick: can't open file: 0Xreader.txt\n",
         1},
        // The renames at the end: the old 00reader.txt aside, the new one in
        // its place, the new 0Xreader.txt in its place, and, should that
        // fail, the old 00reader.txt back.
        {"old_output_not_kept_aside",
         {.failing_replaces = {1}},
         {"-q", "2,3", "in.seq"},
         true,
         "rangepick: can't replace 00reader.txt: " + denied + "\n",
         1},
        {"first_output_not_put_in_place",
         {.failing_replaces = {2}},
         {"-q", "2,3", "in.seq"},
         true,
         "rangepick: can't replace 00reader.txt: " + denied + "\n",
         1},
        {"second_output_not_put_in_place",
         {.failing_replaces = {3}},
         {"-q", "2,3", "in.seq"},
         true,
         "rangepick: can't replace 0Xreader.txt: " + denied + "\n",
         1},
        {"second_output_not_put_in_place_no_old_files",
         {.failing_replaces = {3}},
         {"-q", "2,3", "in.seq"},
         false,
         "rangepick: can't replace 0Xreader.txt: " + denied + "\n",
         1},
    };
    expect_faults(cases);

    // A write that fails: the reason is the system's.
    InFolder folder;
    folder.dir().write("in.seq", three);
    write_old_outputs(folder);
    Faults::now = {.unwritable_creations = true};
    std::vector<std::string_view> args = {"2,3", "in.seq"};
    seq::MemoryRun result = seq::run_in_memory(run_with_faults, "rangepick", args);
    EXPECT_TRUE(result.err.starts_with("rangepick: write error: 00reader.txt: ")) << result.err;
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(folder.dir().names(),
              (std::vector<std::string>{"00reader.txt", "0Xreader.txt", "in.seq"}));
    EXPECT_EQ(folder.dir().read("00reader.txt"), "old selected\n");
    EXPECT_EQ(folder.dir().read("0Xreader.txt"), "old others\n");
}

// Where no new file can be made beside them, outputs that are there are
// written in place, as the only way left to write them.
TEST(Faults, OutputsAreWrittenInPlaceWhereNoNewFileCanBeMade) {
    InFolder folder;
    folder.dir().write("in.seq", three);
    write_old_outputs(folder);
    Faults::now = {.failing_creations = {1, 2}};
    std::vector<std::string_view> args = {"-q", "2,3", "in.seq"};
    seq::MemoryRun result = seq::run_in_memory(run_with_faults, "rangepick", args);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(folder.dir().names(),
              (std::vector<std::string>{"00reader.txt", "0Xreader.txt", "in.seq"}));
    EXPECT_EQ(folder.dir().read("00reader.txt"), "\nTue a\nT 2\nb2\n\f\nWed a\nT 3\nb3\n");
    EXPECT_EQ(folder.dir().read("0Xreader.txt"), "\nMon a\nT 1\nb1\n\f\n");
}

// Should the old 00reader.txt not go back either, it is left whole under
// the name it was kept by, which the message gives.
TEST(Faults, AnOldOutputThatCannotGoBackIsKept) {
    InFolder folder;
    folder.dir().write("in.seq", three);
    write_old_outputs(folder);
    Faults::now = {.failing_replaces = {3, 4}};
    std::vector<std::string_view> args = {"-q", "2,3", "in.seq"};
    seq::MemoryRun result = seq::run_in_memory(run_with_faults, "rangepick", args);
    EXPECT_EQ(result.status, 1);
    const std::vector<std::string> names = folder.dir().names();
    ASSERT_EQ(names.size(), 4u);
    const std::string& kept = names[1];
    EXPECT_TRUE(kept.starts_with("00reader.txt.rangepick-") && kept.ends_with(".tmp")) << kept;
    const std::string denied = seq::sys::error_text(EACCES);
    EXPECT_EQ(result.err, "rangepick: can't replace 0Xreader.txt: " + denied +
                              "\nrangepick: can't put back 00reader.txt: " + denied +
                              "; the old file is " + kept + "\n");
    EXPECT_EQ(folder.dir().read(kept), "old selected\n");
    EXPECT_EQ(folder.dir().read("0Xreader.txt"), "old others\n");
}

// An output written in place keeps what it held until the other output is
// open too: a run that cannot open the other one leaves it as it was.
TEST(Faults, AnOutputWrittenInPlaceKeepsItsContentWhenTheOtherCannotBeOpened) {
    struct Case {
        const char* name;
        bool symbolic; // 00reader.txt is a symbolic link to kept/selected
        bool hard;     // ... or a second name of it
        Faults faults;
    };
    const Case cases[] = {
        {"symbolic_link", true, false, {}},
        {"second_name", false, true, {}},
        {"no_new_file_possible", false, false, {.failing_creations = {1}}},
    };
    for (const Case& c : cases) {
        if (c.symbolic && !testing_support::symbolic_links().available) {
            std::cout << c.name << ": skipped, " << testing_support::symbolic_links().reason
                      << "\n";
            continue;
        }
        InFolder folder;
        const testing_support::TempDir& dir = folder.dir();
        dir.write("in.seq", three);
        std::filesystem::create_directory(dir.file("kept"));
        dir.write("kept/selected", "old selected\n");
        if (c.symbolic)
            std::filesystem::create_symlink("kept/selected", dir.file("00reader.txt"));
        else if (c.hard)
            std::filesystem::create_hard_link(dir.file("kept/selected"), dir.file("00reader.txt"));
        else
            dir.write("00reader.txt", "old selected\n");
        std::filesystem::create_directory(dir.file("0Xreader.txt"));
        Faults::now = c.faults;
        std::vector<std::string_view> args = {"-q", "2,3", "in.seq"};
        seq::MemoryRun result = seq::run_in_memory(run_with_faults, "rangepick", args);
        EXPECT_EQ(result.err, "rangepick: can't open file: 0Xreader.txt\n") << c.name;
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(dir.read("00reader.txt"), "old selected\n") << c.name;
        EXPECT_EQ(dir.names(),
                  (std::vector<std::string>{"00reader.txt", "0Xreader.txt", "in.seq", "kept"}))
            << c.name;
    }
}

} // namespace
