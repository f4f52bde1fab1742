/*
 * Unit tests of tallyup: tallyup_this_line writing into a string through a Writer, settings_from
 * over a built Environment, renumber over a LineReader fed from memory in blocks from one byte to
 * 4096, and run through run_in_memory with its arguments, standard input and environment given
 * directly. The renumber cases form one parameterized table, each case run once per block size
 * with a fresh reader, writer and sink.
 */
#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

#include "line_reader.hpp"
#include "program.hpp"
#include "run_program.hpp"
#include "sequence.hpp"
#include "tallyup.hpp"
#include "text.hpp"
#include "writer.hpp"

using namespace std::string_literals;
using testing_support::crlf;

namespace {

// The run of spaces a label is put behind.
const std::string thirteen(13, ' ');

struct TitleCase {
    const char* name;
    std::string line;
    std::int64_t number;
    std::string label;
    std::string written;
};

TEST(TallyupThisLine, RewritesTheTextAfterTheLastSpaceOrTheWholeLineWithALabel) {
    // A 3000-byte tail and a 500-byte label check that long lines and long labels are handled
    // whole.
    const std::string long_tail(3000, 'z');
    const std::string long_label(500, 'L');
    // Traces: in Title 5 with a trailing space the last space is at the end, so nothing is
    // replaced and the number follows it, giving Title 5 3; Title 5 (hard) loses everything after
    // its last space, the 5 staying; a line without a space, even an empty one, is written as
    // read; with a label the old text is dropped whole, an empty or endless line included.
    const TitleCase cases[] = {
        {"number", "Basic warmup 7\n", 3, "", "Basic warmup 3\n"},
        {"trailing_space_keeps_old_number", "Title 5 \n", 3, "", "Title 5 3\n"},
        {"text_after_number_goes", "Title 5 (hard)\n", 3, "", "Title 5 3\n"},
        {"no_space_unchanged", "Warmup\n", 3, "", "Warmup\n"},
        {"no_space_no_newline_unchanged", "Warmup", 3, "", "Warmup"},
        {"empty_line_unchanged", "\n", 3, "", "\n"},
        {"one_space", " \n", 3, "", " 3\n"},
        {"missing_newline_added", "Title 9", 3, "", "Title 3\n"},
        {"negative", "Title 9\n", -3, "", "Title -3\n"},
        {"int64_limits", "a 1\n", INT64_MIN, "", "a -9223372036854775808\n"},
        {"nul_inside_is_text", "a\0b c\0d\n"s, 3, "", "a\0b 3\n"s},
        {"last_space_of_long_line", "x y" + long_tail + "\n", 3, "", "x 3\n"},
        {"space_at_end_of_long_line", long_tail + " 1\n", 12, "", long_tail + " 12\n"},
        {"label", "Basic warmup 7\n", 12, "easy c1", thirteen + "easy c1 12\n"},
        {"label_on_empty_line", "\n", 3, "easy c1", thirteen + "easy c1 3\n"},
        {"label_on_line_without_newline", "x", 3, "easy c1", thirteen + "easy c1 3\n"},
        {"long_label_whole", "t 1\n", 3, long_label, thirteen + long_label + " 3\n"},
    };
    for (const auto& c : cases) {
        std::string written;
        seq::Writer out(&written);
        // No end_if_none is passed, so the default, a newline, is what missing_newline_added and
        // label_on_line_without_newline receive.
        EXPECT_TRUE(tallyup::tallyup_this_line(c.line, c.number, c.label, out)) << c.name;
        // A false return from flush stops the case before the sink is compared.
        ASSERT_TRUE(out.flush());
        EXPECT_EQ(written, c.written) << c.name;
    }
}

// The rewritten title keeps the end of the line it replaces; a last line
// without one gets the end it is given. The last space is looked for before
// the end, and a CR that stands before anything but a newline is text.
TEST(TallyupThisLine, KeepsTheEndOfTheLineItReplaces) {
    struct Case {
        const char* name;
        std::string line;
        std::string label;
        std::string end_if_none;
        std::string written;
    };
    // Title 7 followed by a lone CR has no line end: the CR is text after the last space, so it is
    // replaced along with the 7 and the given CR LF is added; Warmup with a lone CR has no space,
    // so it keeps its CR and gains no end.
    const Case cases[] = {
        {"crlf", "Basic warmup 7\r\n", "", "\n", "Basic warmup 3\r\n"},
        {"crlf_trailing_space", "Title 5 \r\n", "", "\n", "Title 5 3\r\n"},
        {"crlf_no_space_unchanged", "Warmup\r\n", "", "\n", "Warmup\r\n"},
        {"crlf_empty_line_unchanged", "\r\n", "", "\n", "\r\n"},
        {"crlf_one_space", " \r\n", "", "\n", " 3\r\n"},
        {"cr_inside_is_text", "A\rB 7\r\n", "", "\n", "A\rB 3\r\n"},
        {"own_end_wins", "Title 9\n", "", "\r\n", "Title 3\n"},
        {"no_end_gets_the_given_one", "Title 9", "", "\r\n", "Title 3\r\n"},
        {"lone_cr_is_replaced", "Title 7\r", "", "\r\n", "Title 3\r\n"},
        {"lone_cr_no_space_unchanged", "Warmup\r", "", "\r\n", "Warmup\r"},
        {"label_crlf", "Basic 7\r\n", "easy c1", "\n", thirteen + "easy c1 3\r\n"},
        {"label_no_end", "x", "easy c1", "\r\n", thirteen + "easy c1 3\r\n"},
    };
    for (const auto& c : cases) {
        std::string written;
        seq::Writer out(&written);
        EXPECT_TRUE(tallyup::tallyup_this_line(c.line, 3, c.label, out, c.end_if_none)) << c.name;
        ASSERT_TRUE(out.flush());
        EXPECT_EQ(written, c.written) << c.name;
    }
}

TEST(TallyupThisLine, RefusesALineThatBeginsWithNul) {
    for (std::string label : {"", "easy c1"}) {
        std::string written;
        seq::Writer out(&written);
        // A NUL as the first byte is refused with and without a label and the sink stays empty; a
        // NUL further in is ordinary text, as nul_inside_is_text shows.
        EXPECT_FALSE(tallyup::tallyup_this_line("\0abc 5\n"s, 3, label, out)) << label;
        ASSERT_TRUE(out.flush());
        EXPECT_EQ(written, "");
    }
}

TEST(Settings, ReadsTheStartNumberByThePlainNumberRuleAndIgnoresAnEmptyLabel) {
    // nullptr leaves the variable unset, giving the default 1; a leading space is skipped, and a
    // value past the 64-bit range is held at INT64_MAX.
    const std::pair<const char*, std::int64_t> starts[] = {
        {nullptr, 1}, {"12", 12},    {"0", 0},
        {"-3", -3},   {"12abc", 12}, {"", 0},
        {"abc", 0},   {" 7", 7},     {"99999999999999999999", INT64_MAX},
    };
    for (const auto& [text, start] : starts) {
        seq::Environment env;
        if (text != nullptr)
            env.set("TALLYUP_START_NUMBER", text);
        EXPECT_EQ(tallyup::settings_from(env).start_number, start) << (text ? text : "(unset)");
    }
    seq::Environment empty_label, label;
    empty_label.set("TALLYUP_LABEL", "");
    label.set("TALLYUP_LABEL", "easy c1");
    // An empty TALLYUP_LABEL leaves label_buf empty, the same as no label at all.
    EXPECT_TRUE(tallyup::settings_from(empty_label).label_buf.empty());
    EXPECT_EQ(tallyup::settings_from(label).label_buf, "easy c1");
}

struct FileCase {
    const char* name;
    std::string input;
    tallyup::Settings settings;
    std::string output;
    // Most cases end with status 0; only the cases with a title starting with NUL expect 4.
    int status = 0;
};

// GoogleTest prints a parameter through PrintTo when a case fails; printing only the name keeps
// the long and binary inputs out of the message.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class Renumber : public ::testing::TestWithParam<FileCase> {};

// Each file is read with refills of several sizes, so line ends fall on both
// sides of a block boundary and long lines outgrow the block.
TEST_P(Renumber, WritesTheFileWithItsTitlesRenumbered) {
    const FileCase& c = GetParam();
    // Each block size gets a fresh reader, writer and sink, so no state carries from one pass to
    // the next.
    for (std::size_t chunk : {1u, 2u, 3u, 5u, 64u, 4096u}) {
        // from_memory refills in blocks of chunk bytes, so at one byte every line end, CR LF
        // included, is split across refills.
        auto in = seq::LineReader::from_memory(c.input, chunk);
        std::string sink;
        seq::Writer out(&sink);
        EXPECT_EQ(tallyup::renumber(in, out, c.settings), c.status) << "chunk " << chunk;
        EXPECT_TRUE(out.close());
        EXPECT_EQ(sink, c.output) << "chunk " << chunk;
    }
}

// Two sequences: Mon A then the title Basic warmup 7, and after the form feed line Tue B then Plus
// practice 3; the line after each title is copied.
const std::string worked = "\nMon A\nBasic warmup 7\nheads star thru\n\f\n"
                           "Tue B\nPlus practice 3\nsides pass thru\n";
// 3001 bytes with its newline, longer than every block size but 4096, so it spans many refills.
const std::string long_date = "Wed " + std::string(2996, 'd') + "\n";

// Put before the first line by the marked_ cases and before a later line by mark_on_a_later_line.
const std::string mark = "\xEF\xBB\xBF";

// Traces: in title_without_space_uses_its_number, Warmup takes number 1 and stays as read, so the
// next title gets 2; in negative_start_counts_up the first title t has no space and uses -3, the
// later ones -2, -1 and 0; from INT64_MAX the number stays there; date_line_last ends on Sun with
// nothing after it and is copied as is; a title starting with NUL stops the run with error this
// line N ended by a newline, even in a CR LF file.
INSTANTIATE_TEST_SUITE_P(
    Tallyup, Renumber,
    ::testing::Values(
        FileCase{"worked_example",
                 worked,
                 {},
                 "\nMon A\nBasic warmup 1\nheads star thru\n\f\n"
                 "Tue B\nPlus practice 2\nsides pass thru\n"},
        FileCase{"worked_example_from_12",
                 worked,
                 {12, ""},
                 "\nMon A\nBasic warmup 12\nheads star thru\n\f\n"
                 "Tue B\nPlus practice 13\nsides pass thru\n"},
        FileCase{"worked_example_from_12_with_label",
                 worked,
                 {12, "easy c1"},
                 "\nMon A\n" + thirteen + "easy c1 12\nheads star thru\n\f\n" + "Tue B\n" +
                     thirteen + "easy c1 13\nsides pass thru\n"},
        FileCase{"no_date_lines_copied_exactly",
                 "\nMon\nmon x 1\n\0Tue 5\n\f\nx 1"s,
                 {},
                 "\nMon\nmon x 1\n\0Tue 5\n\f\nx 1"s},
        FileCase{"empty_file", "", {}, ""},
        FileCase{"date_line_last", "Mon A\nt 9\nSun ", {}, "Mon A\nt 1\nSun "},
        FileCase{"title_without_space_uses_its_number",
                 "Mon A\nWarmup\nTue B\nt 9\n",
                 {},
                 "Mon A\nWarmup\nTue B\nt 2\n"},
        FileCase{"last_title_gets_newline", "Mon A\nt 9", {}, "Mon A\nt 1\n"},
        FileCase{"empty_title", "Mon A\n\nx\n", {}, "Mon A\n\nx\n"},
        FileCase{
            "empty_title_with_label", "Mon A\n\nx\n", {1, "L"}, "Mon A\n" + thirteen + "L 1\nx\n"},
        // A title that is itself a date line keeps its weekday, so the next
        // line is a title too; a label line never is a date line.
        FileCase{
            "two_date_lines_chain", "Mon A\nTue B 7\nt 9\nu 9\n", {}, "Mon A\nTue B 1\nt 2\nu 9\n"},
        FileCase{"two_date_lines_with_label",
                 "Mon A\nTue B 7\nt 9\n",
                 {5, "L"},
                 "Mon A\n" + thirteen + "L 5\nt 9\n"},
        FileCase{"negative_start_counts_up",
                 "Sat 1\nt\nSat 2\nt 1\nSat 3\nt 1\nSat 4\nt 1\n",
                 {-3, ""},
                 "Sat 1\nt\nSat 2\nt -2\nSat 3\nt -1\nSat 4\nt 0\n"},
        FileCase{"number_stops_at_top_of_range",
                 "Mon a\nt 1\nMon b\nt 1\n",
                 {INT64_MAX, ""},
                 "Mon a\nt 9223372036854775807\nMon b\nt 9223372036854775807\n"},
        FileCase{"long_date_line_then_title",
                 long_date + "Basic 4\n" + long_date,
                 {},
                 long_date + "Basic 1\n" + long_date},
        FileCase{"nul_bytes_kept_in_title", "Fri x\0y\nA\0 B 3\0\n"s, {}, "Fri x\0y\nA\0 B 1\n"s},
        FileCase{"title_starting_with_nul_stops",
                 "\nMon A\n\0t 1\nafter\n"s,
                 {},
                 "\nMon A\nerror this line 3\n",
                 4},
        FileCase{"title_starting_with_nul_stops_with_label",
                 "Mon A\n\0\n"s,
                 {1, "L"},
                 "Mon A\nerror this line 2\n",
                 4},
        // CR LF files: every title keeps its own end, a last title without
        // one takes the end of the date line before it.
        FileCase{"crlf_worked_example",
                 crlf(worked),
                 {},
                 crlf("\nMon A\nBasic warmup 1\nheads star thru\n\f\n"
                      "Tue B\nPlus practice 2\nsides pass thru\n")},
        FileCase{"crlf_worked_example_from_12_with_label",
                 crlf(worked),
                 {12, "easy c1"},
                 crlf("\nMon A\n" + thirteen + "easy c1 12\nheads star thru\n\f\n" + "Tue B\n" +
                      thirteen + "easy c1 13\nsides pass thru\n")},
        FileCase{"mixed_ends_kept_line_by_line",
                 "\nMon A\r\nBasic 7\nx\r\n\f\nTue B\nPlus 3\r\n",
                 {},
                 "\nMon A\r\nBasic 1\nx\r\n\f\nTue B\nPlus 2\r\n"},
        FileCase{"crlf_last_title_without_end", "\r\nMon A\r\nt 9", {}, "\r\nMon A\r\nt 1\r\n"},
        FileCase{"last_title_takes_the_date_line_end",
                 "x\r\nMon A\nt 9",
                 {1, "L"},
                 "x\r\nMon A\n" + thirteen + "L 1\n"},
        FileCase{"last_title_lone_cr_replaced", "Mon A\r\nTitle 7\r", {}, "Mon A\r\nTitle 1\r\n"},
        FileCase{"crlf_title_without_space_uses_its_number",
                 crlf("Mon A\nWarmup\nTue B\nt 9\n"),
                 {},
                 crlf("Mon A\nWarmup\nTue B\nt 2\n")},
        FileCase{"crlf_two_date_lines_chain",
                 crlf("Mon A\nTue B 7\nt 9\nu 9\n"),
                 {},
                 crlf("Mon A\nTue B 1\nt 2\nu 9\n")},
        FileCase{"crlf_empty_title_with_label",
                 crlf("Mon A\n\nx\n"),
                 {1, "L"},
                 crlf("Mon A\n" + thirteen + "L 1\nx\n")},
        // A weekday is looked for past a byte-order mark on the first line
        // only; the mark stays where it was.
        FileCase{"marked_date_line_first",
                 mark + crlf("Mon A\nBasic 7\nx\n"),
                 {},
                 mark + crlf("Mon A\nBasic 1\nx\n")},
        FileCase{"marked_date_line_alone", mark + "Sun ", {}, mark + "Sun "},
        FileCase{"marked_blank_line_first",
                 mark + crlf("\nMon A\nt 7\n"),
                 {},
                 mark + crlf("\nMon A\nt 1\n")},
        FileCase{"mark_on_a_later_line",
                 "\r\n" + mark + "Mon A\r\nt 7\r\n",
                 {},
                 "\r\n" + mark + "Mon A\r\nt 7\r\n"},
        FileCase{"crlf_title_starting_with_nul_stops",
                 "\r\nMon A\r\n\0t 1\r\nafter\r\n"s,
                 {},
                 "\r\nMon A\r\nerror this line 3\n",
                 4}),
    [](const auto& info) {
        // Each instantiation is named by its case name and index; the index keeps the names
        // distinct.
        return std::string(info.param.name) + "_" + std::to_string(info.index);
    });

// The program reads its two variables from the environment it is given,
// writes the file to its standard output and speaks through its standard
// error with its own name.
TEST(Run, ReadsItsEnvironmentAndSpeaksThroughItsStreams) {
    // tallyup::run is called in the test process with one argument, an Environment built here, and
    // the streams that run_in_memory captures.
    testing_support::TempDir dir;
    dir.write("f", worked);
    const std::string file = dir.file("f");
    const std::string missing = dir.file("none");
    struct Case {
        const char* name;
        std::string_view arg;
        seq::Environment env;
        std::string out;
        std::string err;
        int status;
    };
    // A missing file fails to open and is reported by its name; a directory opens but its reading
    // fails, reported as a read error with its path; both end with status 1.
    const Case cases[] = {
        {"label_and_start", file,
         seq::Environment().set("TALLYUP_LABEL", "easy c1").set("TALLYUP_START_NUMBER", "12"),
         "\nMon A\n" + thirteen + "easy c1 12\nheads star thru\n\f\n" + "Tue B\n" + thirteen +
             "easy c1 13\nsides pass thru\n",
         "", 0},
        {"cannot_open", missing, {}, "", "tallyup: can't open file: " + missing + "\n", 1},
        {"directory",
         dir.path(),
         {},
         "",
         "tallyup: read error: " + dir.path() + ": Is a directory\n",
         1},
    };
    for (const Case& c : cases) {
        // run takes its arguments as a span of views, here the single file or path.
        const std::string_view args[] = {c.arg};
        seq::MemoryRun result = seq::run_in_memory(tallyup::run, "tallyup", args, {}, c.env);
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
    }
}

// "-" is standard input, renumbered as a file would be, with the
// environment it is given; a file named "-" is reached by a path to it.
TEST(Run, ADashIsStandardInput) {
    testing_support::TempDir dir;
    // A file literally named -, holding one sequence, so reaching it by path gives output that
    // differs from standard input.
    dir.write("-", "\nMon Z\nfile 9\n");
    const std::string stdin_numbered = "\nMon A\nBasic warmup 5\nheads star thru\n\f\n"
                                       "Tue B\nPlus practice 6\nsides pass thru\n";
    struct Case {
        const char* name;
        std::string arg;
        std::string input;
        std::string out;
    };
    // The worked input is on standard input in every case; only the dash reads it, the path case
    // renumbers the file instead, and an empty standard input gives empty output and status 0.
    const Case cases[] = {
        {"dash_reads_standard_input", "-", worked, stdin_numbered},
        {"dash_on_empty_input", "-", "", ""},
        {"path_to_a_file_named_dash", dir.file("-"), worked, "\nMon Z\nfile 5\n"},
    };
    // A start number of 5 is shared by all cases: standard input gets 5 and 6, the file named -
    // gets 5.
    const seq::Environment env = seq::Environment().set("TALLYUP_START_NUMBER", "5");
    for (const Case& c : cases) {
        const std::string_view args[] = {c.arg};
        seq::MemoryRun result = seq::run_in_memory(tallyup::run, "tallyup", args, c.input, env, 7);
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
    }
}

} // namespace
