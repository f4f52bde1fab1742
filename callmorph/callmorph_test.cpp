#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

#include "callmorph.hpp"
#include "io.hpp"
#include "run_program.hpp"
#include "system.hpp"
#include "text.hpp"

using namespace std::string_literals;
using testing_support::crlf;

namespace {

struct Outcome {
    int status;
    std::string out;
};

// Runs the program over in-memory input. Refills of a few bytes put line
// ends on every side of a block boundary.
Outcome call(std::vector<std::string_view> args, std::string_view input,
             std::size_t chunk = seq::LineReader::default_block,
             std::string_view invocation_name = "callmorph") {
    seq::Environment env;
    env.started_as(std::string(invocation_name));
    seq::MemoryRun run = seq::run_in_memory(callmorph::run, "callmorph", args, input, env, chunk);
    return {run.status, run.out};
}

// Runs the program on a reader of its own; what it says goes to `err`.
int run_on(seq::LineReader& in, std::vector<std::string_view> args, std::string& out,
           std::string* err = nullptr) {
    std::string said;
    seq::Writer out_stream(&out), err_stream(&said);
    seq::Messages messages(err_stream, "callmorph");
    seq::Streams io{in, out_stream, messages};
    int status = callmorph::run(args, seq::Environment(), io);
    EXPECT_TRUE(out_stream.flush());
    if (err != nullptr)
        *err = said;
    return status;
}

std::string filter(std::string_view keyword, std::string_view input) {
    Outcome o = call({keyword}, input);
    EXPECT_EQ(o.status, 0) << keyword;
    return o.out;
}

struct FilterCase {
    const char* name;
    std::vector<std::string_view> args;
    std::string input;
    std::string out;
    int status = 0;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class Filters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filters, WriteTheExpectedText) {
    const FilterCase& c = GetParam();
    for (std::size_t chunk : {3u, 4096u}) {
        Outcome o = call(c.args, c.input, chunk);
        EXPECT_EQ(o.out, c.out) << "chunk " << chunk;
        EXPECT_EQ(o.status, c.status) << "chunk " << chunk;
    }
}

std::string name_of(const ::testing::TestParamInfo<FilterCase>& info) {
    return info.param.name;
}

const std::string bom = "\xEF\xBB\xBF";

// One picture line holding all eight designators, with every facing mark.
const std::string eight = "  1B^ 2BV 3B< 4B> 1G^ 2GV 3G< 4G>\n1B AND 3G\n";

INSTANTIATE_TEST_SUITE_P(
    DancerModes, Filters,
    ::testing::Values(
        FilterCase{"all", {"all"}, eight, "  3B^ 4BV 1B< 2B> 3G^ 4GV 1G< 2G>\n1B AND 3G\n"},
        FilterCase{"heads", {"heads"}, eight, "  3B^ 2BV 1B< 4B> 3G^ 2GV 1G< 4G>\n1B AND 3G\n"},
        FilterCase{"sides", {"sides"}, eight, "  1B^ 4BV 3B< 2B> 1G^ 4GV 3G< 2G>\n1B AND 3G\n"},
        FilterCase{
            "headboys", {"headboys"}, eight, "  3B^ 2BV 1B< 4B> 1G^ 2GV 3G< 4G>\n1B AND 3G\n"},
        FilterCase{
            "headgirls", {"headgirls"}, eight, "  1B^ 2BV 3B< 4B> 3G^ 2GV 1G< 4G>\n1B AND 3G\n"},
        FilterCase{
            "sideboys", {"sideboys"}, eight, "  1B^ 4BV 3B< 2B> 1G^ 2GV 3G< 4G>\n1B AND 3G\n"},
        FilterCase{
            "sidegirls", {"sidegirls"}, eight, "  1B^ 2BV 3B< 4B> 1G^ 4GV 3G< 2G>\n1B AND 3G\n"},
        FilterCase{"boys", {"boys"}, eight, "  3B^ 4BV 1B< 2B> 1G^ 2GV 3G< 4G>\n1B AND 3G\n"},
        FilterCase{"girls", {"girls"}, eight, "  1B^ 2BV 3B< 4B> 3G^ 4GV 1G< 2G>\n1B AND 3G\n"},
        FilterCase{"mn1", {"mn1"}, eight, "  4B^ 1BV 2B< 3B> 4G^ 1GV 2G< 3G>\n1B AND 3G\n"},
        FilterCase{"boysmn1", {"boysmn1"}, eight, "  4B^ 1BV 2B< 3B> 1G^ 2GV 3G< 4G>\n1B AND 3G\n"},
        FilterCase{
            "girlsmn1", {"girlsmn1"}, eight, "  1B^ 2BV 3B< 4B> 4G^ 1GV 2G< 3G>\n1B AND 3G\n"},
        FilterCase{"partner", {"partner"}, eight, "  1G^ 2GV 3G< 4G> 1B^ 2BV 3B< 4B>\n1B AND 3G\n"},
        FilterCase{"headpartner",
                   {"headpartner"},
                   eight,
                   "  1G^ 2BV 3G< 4B> 1B^ 2GV 3B< 4G>\n1B AND 3G\n"},
        FilterCase{"sidepartner",
                   {"sidepartner"},
                   eight,
                   "  1B^ 2GV 3B< 4G> 1G^ 2BV 3G< 4B>\n1B AND 3G\n"},
        // Only a couple number, a capital B or G and a facing mark in a row
        // make a picture designator; the line's ends are no exception.
        FilterCase{"first_and_last_bytes", {"all"}, "1B^ x 4GV\n", "3B^ x 2GV\n"},
        FilterCase{"letter_at_the_ends", {"all"}, "B^ 1B\nG\n", "B^ 1B\nG\n"},
        FilterCase{"no_blank_between", {"all"}, "1B^2G<\n", "3B^4G<\n"},
        FilterCase{"not_designators",
                   {"all"},
                   "1b^ 0B^ 5G> 1BG^ 1B\x80 \xB1G^\n",
                   "1b^ 0B^ 5G> 1BG^ 1B\x80 \xB1G^\n"},
        FilterCase{"call_text_then_picture", {"heads"}, "1B AND 3G 1B^\n", "1B AND 3G 3B^\n"},
        FilterCase{"mn1_example", {"mn1"}, "4B^ 1G^\n", "3B^ 4G^\n"},
        FilterCase{"boys_example", {"boys"}, "1GV 3BV\n", "1GV 1BV\n"},
        FilterCase{"empty_lines_and_no_final_newline", {"partner"}, "\n1B> 1G<", "\n1G> 1B<\n"},
        FilterCase{"empty_input", {"partner"}, "", ""}),
    name_of);

TEST(DancerModes, SelfInverseModesGiveBackTheText) {
    const std::string text = "HEADS SQUARE THRU\n  1B^ 2GV 3B< 4G>\n  2B^1G^ 4BV3GV\n\n1B AND 3G\n";
    for (std::string_view mode :
         {"heads", "sides", "all", "boys", "girls", "headboys", "headgirls", "sideboys",
          "sidegirls", "partner", "headpartner", "sidepartner"}) {
        std::string once = filter(mode, text);
        EXPECT_NE(once, text) << mode;
        EXPECT_EQ(filter(mode, once), text) << mode;
    }
    for (std::string_view mode : {"mn1", "boysmn1", "girlsmn1"}) {
        std::string pass = text;
        for (int round = 1; round <= 4; ++round) {
            pass = filter(mode, pass);
            EXPECT_EQ(pass == text, round == 4) << mode << " round " << round;
        }
    }
}

TEST(DancerModes, WholeLinesOfAnyLengthAndAllTheirBytes) {
    std::string line(5000, 'x');
    line.replace(2999, 3, "1B^");
    line[10] = '\0';
    std::string expected = line;
    expected.replace(2999, 3, "1G^");
    for (std::size_t chunk : {7u, 1024u})
        EXPECT_EQ(call({"partner"}, line + "\n" + line, chunk).out,
                  expected + "\n" + expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    PictureRemoval, Filters,
    ::testing::Values(FilterCase{"picture_lines_dropped",
                                 {"rmpic"},
                                 "PASS THRU\n\n  1B^  2GV\n  .  .\nx 3G>\n\nBEND THE LINE\n",
                                 "PASS THRU\nBEND THE LINE\n"},
                      FilterCase{"call_text_kept_unchanged",
                                 {"rmpic"},
                                 "1B AND 3G Star Thru\n",
                                 "1B AND 3G Star Thru\n"},
                      FilterCase{"dots_lines",
                                 {"rmpic"},
                                 "    .    .    .    .\n   \n  .\n.  .\n  ..\n  .x\n x . \n",
                                 ".  .\n  ..\n  .x\n x . \n"},
                      FilterCase{"empty_lines_all_dropped", {"rmpic"}, "\n\nA\n\nB\n\n", "A\nB\n"},
                      FilterCase{"nul_is_kept", {"rmpic"}, "A\0B\n"s, "A\0B\n"s}),
    name_of);

TEST(PictureRemoval, DotsLineTest) {
    struct Row {
        std::string_view line;
        bool dots;
    };
    for (Row row : {Row{"    .    .", true}, Row{" ", true}, Row{" .", true}, Row{" . ", true},
                    Row{"", false}, Row{".", false}, Row{". ", false}, Row{" ..", false},
                    Row{" .x", false}, Row{" . x", false}, Row{"\t.", false}})
        EXPECT_EQ(callmorph::is_dots_line(row.line), row.dots) << '"' << row.line << '"';
}

INSTANTIATE_TEST_SUITE_P(Lowering, Filters,
                         ::testing::Values(FilterCase{"picture_unchanged",
                                                      {"lower"},
                                                      "  1B^  2GV  3B<  4G>\n",
                                                      "  1B^  2GV  3B<  4G>\n"},
                                           FilterCase{"call_text_lowered",
                                                      {"lower"},
                                                      "HEADS SQUARE THRU, 1B AND 3G\nFri Sep 21\n",
                                                      "heads square thru, 1b and 3g\nfri sep 21\n"},
                                           FilterCase{"only_facing_marks_spared",
                                                      {"lower"},
                                                      "1BVV\n1B^V\n5B^\nBV\nVB\nV\nG\n",
                                                      "1BVv\n1B^v\n5b^\nbv\nvb\nv\ng\n"},
                                           FilterCase{"other_bytes_unchanged",
                                                      {"lower"},
                                                      "@[`{ 09 az\xC1\xDA\0Q\n"s,
                                                      "@[`{ 09 az\xC1\xDA\0q\n"s}),
                         name_of);

INSTANTIATE_TEST_SUITE_P(
    Join, Filters,
    ::testing::Values(
        FilterCase{"runs_squeezed", {"join"}, "one\n\n\n\ntwo\n\n\n", "one\n\ntwo\n\n"},
        FilterCase{"spaces_end_a_run", {"join"}, "\n\n  \n\n\n", "\n  \n\n"},
        FilterCase{"without_join_every_empty_line_kept", {"lower"}, "A\n\n\nB", "a\n\n\nb\n"}),
    name_of);

TEST(Switch, ExchangesTheFirstHeadAndSideWords) {
    struct Row {
        std::string in, out;
    };
    for (const Row& row : {
             Row{"HEADS PASS THRU, SIDES DIVIDE", "SIDES PASS THRU, HEADS DIVIDE"},
             Row{"SIDES ROLL, HEADS FACE", "HEADS ROLL, SIDES FACE"},
             Row{"HEADS AND HEADS", "SIDES AND HEADS"},
             Row{"HEADS, HEADS, SIDES", "SIDES, HEADS, HEADS"},
             Row{"heads star thru", "sides star thru"},
             Row{"Heads star thru", "Heads star thru"},
             Row{"HEAD BOYS RUN", "SIDE BOYS RUN"},
             Row{"SIDE GIRL FOLD", "HEAD GIRL FOLD"},
             Row{"head boy and side boy", "side boy and head boy"},
             Row{"HEADLINER, sideliner", "SIDELINER, headliner"},
             Row{"outsides roll", "outsides roll"},
             Row{"outheads roll", "outsides roll"},
             Row{"outsides and sides", "outsides and sides"},
             Row{"heads then outheads", "sides then outsides"},
             Row{"TMPSS", "SIDES"},
             Row{"tmps girl", "side girl"},
             Row{"  1B^ 2GV", "  1B^ 2GV"},
             Row{"", ""},
         }) {
        std::string text = row.in;
        callmorph::switch_heads_sides(text);
        EXPECT_EQ(text, row.out) << row.in;
    }
}

// The exchange as a plain list of first-occurrence replacements, to hold the
// faster one to on lines built from pieces of the words and their neighbours.
// The exchange as plain text replacements, one after the other: the first
// occurrence of each pattern in the line as the replacements before it left
// it.
std::string replaced_plainly(std::string line) {
    const std::pair<std::string_view, std::string_view> steps[] = {
        {"HEADS", "TMPSS"},         {"heads", "tmpss"},         {"SIDES", "HEADS"},
        {"sides", "heads"},         {"TMPSS", "SIDES"},         {"tmpss", "sides"},
        {"HEAD BOY", "TMPS BOY"},   {"head boy", "tmps boy"},   {"SIDE BOY", "HEAD BOY"},
        {"side boy", "head boy"},   {"TMPS BOY", "SIDE BOY"},   {"tmps boy", "side boy"},
        {"HEAD GIRL", "TMPS GIRL"}, {"head girl", "tmps girl"}, {"SIDE GIRL", "HEAD GIRL"},
        {"side girl", "head girl"}, {"TMPS GIRL", "SIDE GIRL"}, {"tmps girl", "side girl"},
        {"HEADLINER", "TMPSLINER"}, {"headliner", "tmpsliner"}, {"SIDELINER", "HEADLINER"},
        {"sideliner", "headliner"}, {"TMPSLINER", "SIDELINER"}, {"tmpsliner", "sideliner"},
        {"outheads", "outsides"}};
    for (auto [pattern, replacement] : steps)
        if (std::size_t at = line.find(pattern); at != std::string::npos)
            line.replace(at, replacement.size(), replacement);
    return line;
}

// A line of pieces picked at random.
std::string random_line(std::uint32_t& seed, std::span<const std::string_view> pieces,
                        unsigned most) {
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::string line;
    for (unsigned count = next() % most; count > 0; --count)
        line += pieces[next() % pieces.size()];
    return line;
}

// Key words, the bytes that patterns have around them, and bytes that make
// a key word overlap another ("TMP" and "IDE").
const std::string_view word_pieces[] = {"HEAD", "head", "SIDE", "side",  "TMP",   "tmp",   "S",
                                        "s",    " BOY", " boy", " GIRL", " girl", "LINER", "liner",
                                        "out",  "D",    "P",    "E",     "I",     "M",     "A",
                                        "d",    "e",    " ",    "x",     "IDE"};

// Whole patterns, a key word or two a line with other bytes between them,
// few and many: like call text, where key words mostly stand apart, and
// where one line may hold the same pattern twice.
const std::string_view pattern_pieces[] = {
    "HEADS",     "heads",     "SIDES",    "sides",     "HEAD BOY", "side girl",
    "HEADLINER", "sideliner", "outheads", "TMPSS",     "TMPSIDE",  "HEAD",
    " ",         "xx",        "xxxxx",    "xxxxxxxxx", "\r"};

TEST(Switch, AgreesWithPlainReplacementsOnMixedWords) {
    std::uint32_t seed = 12345;
    for (int round = 0; round < 20000; ++round) {
        std::string line = random_line(seed, word_pieces, 12);
        std::string text = line;
        callmorph::switch_heads_sides(text);
        ASSERT_EQ(text, replaced_plainly(line)) << line;
    }
}

// Whole runs of lines go another way than a line on its own: key words are
// found in the run, and a line whose key words stand apart takes a shorter
// way. Both agree with the plain replacements, line by line, whatever the
// line ends.
TEST(Switch, RunsOfLinesAgreeWithPlainReplacements) {
    std::uint32_t seed = 777;
    for (int round = 0; round < 300; ++round) {
        std::string input, expected;
        for (int k = 0; k < 40; ++k) {
            std::string line = k % 2 == 0 ? random_line(seed, word_pieces, 16)
                                          : random_line(seed, pattern_pieces, 6);
            std::string_view end = (seed >> 20) % 3 == 0 ? "\r\n" : "\n";
            input += line + std::string(end);
            expected += replaced_plainly(line) + std::string(end);
        }
        ASSERT_EQ(filter("switchhs", input), expected) << input;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switch, Filters,
    ::testing::Values(
        FilterCase{"copy_is_written", {"switchhs"}, "HEADS\n\n1B^ sides", "SIDES\n\n1B^ heads\n"},
        FilterCase{"long_line",
                   {"switchhs"},
                   std::string(4000, '.') + "HEADS" + std::string(4000, '.') + "\n",
                   std::string(4000, '.') + "SIDES" + std::string(4000, '.') + "\n"}),
    name_of);

// Repeats a text.
std::string times(int count, std::string_view text) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// A run of lines holds more designators or key words than one pass of the
// scan hands back at once.
INSTANTIATE_TEST_SUITE_P(
    ManyInARun, Filters,
    ::testing::Values(
        FilterCase{"designators", {"partner"}, times(50, "1B^2G< x\n"), times(50, "1G^2B< x\n")},
        FilterCase{"designators_on_one_line",
                   {"lower"},
                   times(2, times(40, "1B^ Ab ") + "\n"),
                   times(2, times(40, "1B^ ab ") + "\n")},
        FilterCase{"picture_lines",
                   {"rmpic"},
                   times(30, times(5, "1B^ ") + "\nCALL 1B\n"),
                   times(30, "CALL 1B\n")},
        FilterCase{"key_words",
                   {"switchhs"},
                   times(2, times(40, "HEADS sides ") + "SIDES heads\n"),
                   times(2, "SIDES heads " + times(39, "HEADS sides ") + "HEADS sides\n")}),
    name_of);

TEST(LineLoop, AppliesEveryStepOfACombinationInOrder) {
    auto run_with = [](const callmorph::Settings& settings, std::string_view input) {
        std::string sink;
        auto in = seq::LineReader::from_memory(input);
        seq::Writer out(&sink);
        EXPECT_EQ(callmorph::filter_lines(settings, in, out), 0);
        EXPECT_TRUE(out.flush());
        return sink;
    };
    callmorph::Settings lower_heads;
    lower_heads.lower_flag = true;
    lower_heads.dancer_mode = 2;
    EXPECT_EQ(run_with(lower_heads, "HEADS 1B^ 2GV\n"), "heads 3B^ 2GV\n");

    // Picture removal drops empty lines whatever join says; the exchange
    // writes its copy of every line, the picture lines included.
    callmorph::Settings remove_switch;
    remove_switch.rmpic_flag = true;
    remove_switch.join_flag = true;
    remove_switch.switchhs_flag = true;
    EXPECT_EQ(run_with(remove_switch, "HEADS\n\n1B^ heads\n"), "HEADS\nSIDES\n1B^ sides\n");
}

// A single keyword takes a path that works on whole runs of lines; it must
// write exactly what the steps give line by line, wherever the runs break.
TEST(LineLoop, RunsOfLinesGiveWhatSingleLinesGive) {
    std::string text = "\n\n\nFri Sep 21\nHEADS PASS THRU, SIDES DIVIDE\n\n\n\n"
                       "  1B^  2GV  3B<  4G>\n  .    .\n \n\nhead boy and side boy\n"
                       "outsides and sides\nTMPSS heads\x80\0 SIDELINER\n"s +
                       std::string(3000, 'V') + "1BV\n1B^2G<\n\n" + std::string(200, '\n') + "HEAD";
    for (std::string_view keyword :
         {"all", "heads", "sides", "headboys", "headgirls", "sideboys", "sidegirls", "boys",
          "girls", "mn1", "boysmn1", "girlsmn1", "partner", "headpartner", "sidepartner", "lower",
          "join", "rmpic", "switchhs"}) {
        std::vector<std::string_view> args{keyword};
        callmorph::Settings settings = callmorph::parse_arguments("callmorph", args);
        // CR LF runs, mixed ends, lone CRs and a byte-order mark too.
        std::string mixed = bom + "\r\n\r\n" + text + "\r\n\n\r\n \r\n\r\r\n.\r\r\n" + crlf(text) +
                            "\n\r\n\r\nHEADS\r\r\n\r";
        for (std::string input :
             {text, text + "\n", text + "\n\n", crlf(text) + "\r\n", mixed, bom + "\n\n" + text}) {
            for (std::size_t chunk : {1u, 2u, 3u, 5u, 64u, 4096u}) {
                std::string by_runs, by_lines;
                auto in_runs = seq::LineReader::from_memory(input, chunk);
                auto in_lines = seq::LineReader::from_memory(input, chunk);
                seq::Writer out_runs(&by_runs), out_lines(&by_lines);
                EXPECT_EQ(callmorph::filter_lines(settings, in_runs, out_runs), 0);
                EXPECT_EQ(callmorph::filter_lines_one_by_one(settings, in_lines, out_lines), 0);
                ASSERT_TRUE(out_runs.flush() && out_lines.flush());
                EXPECT_EQ(by_runs, by_lines) << keyword << " chunk " << chunk;
            }
        }
    }
}

TEST(LineLoop, ReadErrorIsReportedNotTakenAsTheEnd) {
    // A directory opens for reading, on every system; its reads fail.
    int fd = seq::open_input(".");
    ASSERT_GE(fd, 0);
    for (std::string_view keyword : {"heads", "add1"}) {
        seq::LineReader in(fd);
        std::string sink, err;
        int status = run_on(in, {keyword}, sink, &err);
        EXPECT_EQ(status, 1) << keyword;
        EXPECT_EQ(err.rfind("callmorph: read error: standard input: ", 0), 0u) << err;
    }
    seq::sys::close(fd);
}

TEST(AddOne, ReplacesTheNumberAfterTheLastSpace) {
    struct Row {
        std::string in, out;
    };
    for (const Row& row : {
             Row{"Figure 12", "Figure 13"},
             Row{"Figure 12abc", "Figure 13"},
             Row{"Figure word", "Figure 1"},
             Row{"Figure ", "Figure 1"},
             Row{"Figure -1", "Figure 0"},
             Row{"Figure 12 ", "Figure 12 1"},
             Row{"a b 7", "a b 8"},
             Row{"12", "13"},
             Row{"99", "100"},
             Row{"7", "8"},
             Row{"abc", "1"},
             Row{" 5", " 6"},
             Row{"", ""},
             Row{"x 2147483647", "x 2147483648"},
             Row{"x 9223372036854775807", "x 9223372036854775807"},
             Row{"x 99999999999999999999", "x 9223372036854775807"},
             Row{"x -9223372036854775809", "x -9223372036854775807"},
             Row{"a\0b 4"s, "a\0b 5"s},
         })
        EXPECT_EQ(callmorph::add_one(row.in), row.out) << row.in;
}

INSTANTIATE_TEST_SUITE_P(
    AddOne, Filters,
    ::testing::Values(
        FilterCase{"only_the_first_line", {"add1"}, "Title 41\nTitle 7\n", "Title 42\n"},
        FilterCase{"no_final_newline", {"add1"}, "Title 41", "Title 42\n"},
        FilterCase{"empty_first_line", {"add1"}, "\nTitle 7\n", "\n"},
        FilterCase{"no_line_at_all", {"add1"}, "", "", 1},
        FilterCase{"beside_other_keywords", {"lower", "add1", "nonsense"}, "A 1\n", "A 2\n"}),
    name_of);

// CR LF line ends: every test looks at a line's text, every line goes out
// with its own end, and a last line without one gets the end of the line
// before it. Refills of one to three bytes put a CR and its newline in
// different blocks.
class CrLf : public ::testing::TestWithParam<FilterCase> {};

TEST_P(CrLf, WriteTheExpectedText) {
    const FilterCase& c = GetParam();
    for (std::size_t chunk : {1u, 2u, 3u, 4096u}) {
        Outcome o = call(c.args, c.input, chunk);
        EXPECT_EQ(o.out, c.out) << "chunk " << chunk;
        EXPECT_EQ(o.status, c.status) << "chunk " << chunk;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, CrLf,
    ::testing::Values(
        FilterCase{"partner",
                   {"partner"},
                   crlf(eight),
                   crlf("  1G^ 2GV 3G< 4G> 1B^ 2BV 3B< 4B>\n1B AND 3G\n")},
        FilterCase{"designator_before_the_end", {"all"}, "x 1B^\r\n1B\r\n", "x 3B^\r\n1B\r\n"},
        FilterCase{"lower",
                   {"lower"},
                   crlf("HEADS SQUARE THRU, 1B AND 3G\n  1B^  2GV\nFri Sep 21\n"),
                   crlf("heads square thru, 1b and 3g\n  1B^  2GV\nfri sep 21\n")},
        FilterCase{"rmpic",
                   {"rmpic"},
                   crlf("PASS THRU\n\n  1B^  2GV\n  .  .\nx 3G>\n\nBEND THE LINE\n"),
                   crlf("PASS THRU\nBEND THE LINE\n")},
        FilterCase{"rmpic_dots_lines",
                   {"rmpic"},
                   crlf("  .    .\n   \n  .\n.  .\n  ..\n  .x\n x . \n"),
                   crlf(".  .\n  ..\n  .x\n x . \n")},
        FilterCase{"join", {"join"}, crlf("one\n\n\n\ntwo\n\n\n"), crlf("one\n\ntwo\n\n")},
        FilterCase{"join_spaces_end_a_run", {"join"}, crlf("\n\n  \n\n\n"), crlf("\n  \n\n")},
        FilterCase{"switchhs",
                   {"switchhs"},
                   crlf("HEADS PASS THRU, SIDES DIVIDE\noutheads roll\n"),
                   crlf("SIDES PASS THRU, HEADS DIVIDE\noutsides roll\n")},
        // A mixed file: each line keeps the end it came with.
        FilterCase{"mixed_join", {"join"}, "one\r\n\n\r\n\ntwo\n\r\n", "one\r\n\ntwo\n\r\n"},
        FilterCase{"mixed_rmpic", {"rmpic"}, "A\n\r\n  .\r\nB\r\n\n1B^\nC\n", "A\nB\r\nC\n"},
        FilterCase{"mixed_partner", {"partner"}, "1B^\r\n1G^\n\r\n", "1G^\r\n1B^\n\r\n"},
        // The last line without an end takes the end of the line before it.
        FilterCase{"last_line_lower", {"lower"}, "A\r\nB", "a\r\nb\r\n"},
        FilterCase{"last_line_after_a_newline", {"lower"}, "A\r\nB\nC", "a\r\nb\nc\n"},
        FilterCase{"last_line_alone", {"partner"}, "1B^", "1G^\n"},
        FilterCase{"last_line_rmpic", {"rmpic"}, "A\r\n\r\nB", "A\r\nB\r\n"},
        FilterCase{"last_line_join", {"join"}, "A\r\n\r\n\r\nB", "A\r\n\r\nB\r\n"},
        FilterCase{"last_line_switchhs", {"switchhs"}, "x\r\nHEADS", "x\r\nSIDES\r\n"},
        // A CR that no newline follows is a byte of the text: "\r" is no
        // empty line, " .\r" no dots line.
        FilterCase{"lone_cr_join", {"join"}, "\r\r\n\r\r\n\r\n\r\n\r", "\r\r\n\r\r\n\r\n\r\r\n"},
        FilterCase{"lone_cr_rmpic",
                   {"rmpic"},
                   "\r\r\n .\r\r\nA\rB\r\n .\r",
                   "\r\r\n .\r\r\nA\rB\r\n .\r\r\n"},
        FilterCase{"lone_cr_last_byte", {"lower"}, "A\r\nB\r", "a\r\nb\r\r\n"},
        FilterCase{"lone_cr_only", {"switchhs"}, "\r", "\r\n"},
        // A byte-order mark does not keep an empty first line from being
        // empty; it goes out or is dropped with that line.
        FilterCase{"bom_join", {"join"}, bom + "\r\n\r\nA\r\n", bom + "\r\nA\r\n"},
        FilterCase{"bom_rmpic", {"rmpic"}, bom + "\r\nA\r\n", "A\r\n"},
        FilterCase{"bom_rmpic_lf", {"rmpic"}, bom + "\nA\n", "A\n"},
        FilterCase{"bom_rmpic_alone", {"rmpic"}, bom, ""},
        FilterCase{"bom_with_text_kept", {"rmpic"}, bom + "A\r\n", bom + "A\r\n"},
        FilterCase{
            "bom_only_first_line", {"join"}, "\r\n" + bom + "\r\n\r\n", "\r\n" + bom + "\r\n\r\n"},
        FilterCase{"bom_lower", {"lower"}, bom + "A\r\n", bom + "a\r\n"},
        // "add1" keeps the end of the line it replaces.
        FilterCase{"add1", {"add1"}, "Title 41\r\nTitle 7\r\n", "Title 42\r\n"},
        FilterCase{"add1_without_an_end", {"add1"}, "Title 41", "Title 42\n"},
        FilterCase{"add1_empty_first_line", {"add1"}, "\r\nTitle 7\r\n", "\r\n"},
        FilterCase{"add1_lone_cr", {"add1"}, "Title 41\r", "Title 42\n"},
        FilterCase{"add1_bom", {"add1"}, bom + "12\r\n", bom + "13\r\n"},
        FilterCase{"add1_bom_and_space", {"add1"}, bom + "Title 9\r\n", bom + "Title 10\r\n"}),
    name_of);

// A regular file is read in mapped windows. A CR at the last byte of a
// window and its newline at the first byte of the next still make one line
// end, whatever the line is.
TEST(CrLf, LineEndsAcrossMappedWindows) {
    // The unit a mapped window starts on: a page, or on Windows the
    // allocation granularity.
    const std::size_t page = seq::sys::page_size();
    std::string file;
    for (std::string_view text : {"", "  1B^  2GV", "  .    .", "HEADS AND SIDES", "", "Fri"}) {
        // A filler line, then `text` with its CR as the last byte of a window.
        std::size_t cr_at = (file.size() / page + 1) * page + page - 1;
        std::size_t filler = cr_at - file.size() - text.size() - 2;
        file += std::string(filler, 'x') + "\r\n";
        file.append(text) += "\r\n";
    }
    file += "last";
    testing_support::TempDir dir;
    dir.write("crlf.seq", file);
    for (std::string_view keyword : {"partner", "lower", "rmpic", "join", "switchhs"}) {
        std::vector<std::string_view> args{keyword};
        std::string whole = call(args, file).out;
        int fd = seq::open_input(dir.file("crlf.seq"));
        ASSERT_GE(fd, 0);
        std::string sink;
        {
            seq::LineReader in(fd, page, page);
            EXPECT_EQ(run_on(in, args, sink), 0);
        }
        seq::sys::close(fd);
        EXPECT_EQ(sink, whole) << keyword;
        EXPECT_TRUE(sink.ends_with("\r\n")) << keyword;
        EXPECT_EQ(sink.find("\r\r"), std::string::npos) << keyword;
    }
}

TEST(CommandLine, KeywordsAndTheChoiceOfOperation) {
    using callmorph::Operation;
    struct Row {
        std::vector<std::string_view> args;
        std::string_view name;
        Operation operation;
        int dancer_mode;
    };
    for (const Row& row : {
             Row{{"head boys"}, "callmorph", Operation::line_loop, 4},
             Row{{"head-boys"}, "callmorph", Operation::line_loop, 4},
             Row{{"head girls"}, "callmorph", Operation::line_loop, 5},
             Row{{"head-girls"}, "callmorph", Operation::line_loop, 5},
             Row{{"side boys"}, "callmorph", Operation::line_loop, 6},
             Row{{"side-boys"}, "callmorph", Operation::line_loop, 6},
             Row{{"side girls"}, "callmorph", Operation::line_loop, 7},
             Row{{"side-girls"}, "callmorph", Operation::line_loop, 7},
             Row{{"boys-mn1"}, "callmorph", Operation::line_loop, 11},
             Row{{"girls-mn1"}, "callmorph", Operation::line_loop, 12},
             Row{{"head", "boys"}, "callmorph", Operation::usage, 8},
             Row{{"heads", "sides"}, "callmorph", Operation::usage, 3},
             Row{{"lower", "join"}, "callmorph", Operation::usage, 0},
             Row{{"Heads"}, "callmorph", Operation::usage, 0},
             Row{{"heads "}, "callmorph", Operation::usage, 0},
             Row{{""}, "rmpic", Operation::usage, 0},
             Row{{"partner", "add1"}, "callmorph", Operation::add1, 13},
             Row{{}, "callmorph", Operation::usage, 0},
             Row{{}, "", Operation::usage, 0},
             Row{{}, "rmpic", Operation::line_loop, 0},
             Row{{}, "/usr/local/bin/my-rmpic", Operation::line_loop, 0},
             Row{{}, "tools/rmpic/callmorph", Operation::line_loop, 0},
             Row{{}, "RMPIC", Operation::usage, 0},
         }) {
        callmorph::Settings settings = callmorph::parse_arguments(row.name, row.args);
        std::string label = std::string(row.name) + " with " + std::to_string(row.args.size());
        EXPECT_EQ(callmorph::choose_operation(settings, row.args.size()), row.operation) << label;
        EXPECT_EQ(settings.dancer_mode, row.dancer_mode) << label;
    }
}

TEST(CommandLine, UsageTextReadsNothing) {
    std::string sink;
    auto in = seq::LineReader::from_memory("HEADS\n");
    EXPECT_EQ(run_on(in, {"bogus"}, sink), 1);
    EXPECT_EQ(sink, "callmorph: callmorph {dancers, lower, join, add1, rmpic, switchhs}\n"
                    "  dancers: {all, heads, sides, headboys, sideboys, headgirls, sidegirls,\n"
                    "            boys, girls, mn1, boysmn1, girlsmn1, partner,\n"
                    "            headpartner, sidepartner}\n");
    std::string_view line;
    ASSERT_TRUE(in.next(line));
    EXPECT_EQ(line, "HEADS\n");
}

// The help is made from the keyword table: the dancer keywords by the mode
// they choose, the spellings that need quotes last, in lines filled up to 76
// columns; then each operation keyword with what it does.
TEST(CommandLine, HelpIsMadeFromTheKeywordTable) {
    const std::vector<std::string_view> args = {"--help"};
    seq::MemoryRun run = seq::run_in_memory(callmorph::run, "callmorph", args, "");
    EXPECT_EQ(run.out,
              "Usage: callmorph KEYWORD\n"
              "       rmpic\n"
              "       callmorph --help | --version\n"
              "Rewrites call text from standard input to standard output; the keyword\n"
              "chooses how:\n"
              "  all, heads, sides, headboys, head-boys, \"head boys\", headgirls,\n"
              "  head-girls, \"head girls\", sideboys, side-boys, \"side boys\", sidegirls,\n"
              "  side-girls, \"side girls\", boys, girls, mn1, boysmn1, boys-mn1, girlsmn1,\n"
              "  girls-mn1, partner, headpartner, sidepartner\n"
              "             move the dancers of every picture, as the keyword says\n"
              "  rmpic      remove the pictures, the dots lines and the empty lines\n"
              "  lower      lower the capitals outside the pictures\n"
              "  switchhs   exchange the words for heads and sides\n"
              "  join       squeeze every run of empty lines into one\n"
              "  add1       add one to the number at the end of the first line\n"
              "Started without arguments under a name that contains \"rmpic\", it removes\n"
              "the pictures.\n"
              "  --help     this text\n"
              "  --version  the version of the suite\n");
    EXPECT_EQ(run.status, 0);
}

// A single argument that is no keyword is named on standard error, with the
// nearest keyword (any spelling, compared without regard to case) when it is
// at most two letters inserted, removed or changed away; the usage text still
// goes to standard output with status 1.
TEST(CommandLine, UnknownKeywordIsNamedWithTheNearestKeyword) {
    struct Row {
        std::string word;
        std::string hint; // empty: none
    };
    const std::string long_word = "partner" + std::string(10000, 'x');
    for (const Row& row : {
             Row{"PARTNER", "partner"},      // case alone
             Row{"Boys-MN1", "boys-mn1"},    // case, and the hyphen spelling
             Row{"partnr", "partner"},       // one letter inserted
             Row{"swtchs", "switchhs"},      // two inserted
             Row{"joinn", "join"},           // one removed
             Row{"rmpicxy", "rmpic"},        // two removed
             Row{"lowar", "lower"},          // one changed
             Row{"parnter", "partner"},      // two changed: letters swapped
             Row{"HEADBOIS", "headboys"},    // case and a change
             Row{"head  boys", "head boys"}, // the spelling with a blank
             Row{"head-boy", "head-boys"},   // the nearest, not the first
             Row{"side_girls", "sidegirls"}, // a tie of three spellings
             Row{"ads", "all"},              // a tie of all, heads and add1
             Row{"partnerxyz", ""},          // three away
             Row{"xyz", ""},
             Row{"", ""},
             Row{long_word, ""},
         }) {
        for (std::string_view name : {"callmorph", "rmpic"}) {
            seq::Environment env;
            env.started_as(std::string(name));
            std::vector<std::string_view> args{row.word};
            seq::MemoryRun run = seq::run_in_memory(callmorph::run, "callmorph", args, "A\n", env);
            std::string expected = "callmorph: unknown keyword: " + row.word;
            if (!row.hint.empty())
                expected += " (did you mean " + row.hint + "?)";
            EXPECT_EQ(run.err, expected + "\n") << row.word.substr(0, 20) << " started as " << name;
            EXPECT_EQ(run.out, callmorph::usage_text("callmorph")) << row.word.substr(0, 20);
            EXPECT_EQ(run.status, 1) << row.word.substr(0, 20);
        }
    }
}

// Only a single argument is named: with two or more, or with a keyword,
// standard error stays silent as before.
TEST(CommandLine, OnlyASingleUnknownArgumentIsNamed) {
    for (const std::vector<std::string_view>& args : std::vector<std::vector<std::string_view>>{
             {"partnr", "lowr"}, {"head", "boys"}, {"heads", "sides"}, {"add1", "partnr"}, {}}) {
        seq::MemoryRun run = seq::run_in_memory(callmorph::run, "callmorph", args, "7\n");
        EXPECT_EQ(run.err, "") << args.size() << " arguments";
    }
}

TEST(Strgrep, FindsTheFirstOccurrence) {
    constexpr auto none = std::string_view::npos;
    EXPECT_EQ(callmorph::strgrep("rmpic", "tools/rmpic.exe"), 6u);
    EXPECT_EQ(callmorph::strgrep("abc", "ab"), none);
    EXPECT_EQ(callmorph::strgrep("ab", "xabab"), 1u);
    EXPECT_EQ(callmorph::strgrep("", "x"), 0u);
    EXPECT_EQ(callmorph::strgrep("", ""), none);
    EXPECT_EQ(callmorph::strgrep("Rmpic", "rmpic"), none);
}

} // namespace
