#include <cstdint>
#include <gtest/gtest.h>
#include <span>
#include <string>

#include "program.hpp"
#include "rangepick.hpp"
#include "run_program.hpp"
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

} // namespace
