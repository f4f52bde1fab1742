/*
 * Runs the built callmorph program as a separate process through run_program and checks its
 * standard output, standard error and exit status. A table of Case rows drives one parameterized
 * test over keywords, invocation names and inputs. Separate tests cover running under other names,
 * large inputs, failing writes and failing reads. Each run gets its arguments, argv[0], input and
 * redirections through RunOptions.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "text.hpp"

using testing_support::crlf;
using testing_support::program_path;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::TempDir;

namespace {

// The usage text the program writes to standard output when the arguments choose no operation;
// every row expecting it also expects status 1.
const std::string usage =
    "callmorph: callmorph {dancers, lower, join, add1, rmpic, switchhs}\n"
    "  dancers: {all, heads, sides, headboys, sideboys, headgirls, sidegirls,\n"
    "            boys, girls, mn1, boysmn1, girlsmn1, partner,\n"
    "            headpartner, sidepartner}\n";

// It holds an empty first line, call text, a picture line, a dots line, a run of two empty lines
// and a last line without a newline, so each keyword has something to change, drop or squeeze.
const std::string sequence = "\nFri Sep 21 2026\nFigure 12\nHEADS PASS THRU, SIDES DIVIDE\n\n"
                             "  1B^  2GV  3B<  4G>\n  .    .    .    .\n\n\nBEND THE LINE";

// Every byte value except the newline, once each and in rising order, makes one line of 255 bytes;
// "join" must pass it through unchanged and add only the final newline.
std::string all_bytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\n')
            bytes.push_back(static_cast<char>(b));
    return bytes;
}

// One run of the program: its arguments, argv[0], the input, and the expected standard output,
// status and standard error.
struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string argv0;
    std::string input;
    std::string out;
    int status;
    // Defaults to empty, so a row that leaves it out expects nothing at all on standard error.
    std::string err = {};
};

// gtest prints a parameter through PrintTo; printing only the name keeps failure messages from
// dumping the whole input and output.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Runs : public ::testing::TestWithParam<Case> {};

// Standard error is compared exactly, so a row without `err` fails if the program says anything
// there.
TEST_P(Runs, GiveTheExpectedOutputAndStatus) {
    const Case& c = GetParam();
    RunOptions options;
    options.args = c.args;
    options.argv0 = c.argv0;
    options.input = c.input;
    auto result = run_program(program_path("callmorph"), options);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
}

// The last argument names each test after its row, so row names must be unique and usable as gtest
// names.
INSTANTIATE_TEST_SUITE_P(
    Callmorph, Runs,
    ::testing::Values(
        Case{"no_arguments", {}, "", sequence, usage, 1},
        // A single argument that is no keyword is named on standard error,
        // with the nearest keyword when one is at most two letters away.
        Case{"unknown_keyword",
             {"Heads"},
             "",
             sequence,
             usage,
             1,
             "callmorph: unknown keyword: Heads (did you mean heads?)\n"},
        Case{"misspelt_keyword",
             {"partnr"},
             "",
             sequence,
             usage,
             1,
             "callmorph: unknown keyword: partnr (did you mean partner?)\n"},
        Case{"unknown_keyword_without_hint",
             {"partnerxyz"},
             "",
             sequence,
             usage,
             1,
             "callmorph: unknown keyword: partnerxyz\n"},
        Case{"unknown_keyword_named_rmpic",
             {"lowr"},
             "rmpic",
             sequence,
             usage,
             1,
             "callmorph: unknown keyword: lowr (did you mean lower?)\n"},
        Case{"two_unknown_keywords", {"partnr", "lowr"}, "", sequence, usage, 1},
        Case{"two_keywords", {"heads", "sides"}, "", sequence, usage, 1},
        Case{"blank_keyword_split", {"head", "boys"}, "", sequence, usage, 1},
        Case{"blank_keyword_quoted", {"head boys"}, "", "1B^ 1G^\n", "3B^ 1G^\n", 0},
        Case{"partner",
             {"partner"},
             "",
             sequence,
             "\nFri Sep 21 2026\nFigure 12\nHEADS PASS THRU, SIDES DIVIDE\n\n"
             "  1G^  2BV  3G<  4B>\n  .    .    .    .\n\n\nBEND THE LINE\n",
             0},
        Case{"rmpic",
             {"rmpic"},
             "",
             sequence,
             "Fri Sep 21 2026\nFigure 12\nHEADS PASS THRU, SIDES DIVIDE\nBEND THE LINE\n",
             0},
        Case{"lower",
             {"lower"},
             "",
             sequence,
             "\nfri sep 21 2026\nfigure 12\nheads pass thru, sides divide\n\n"
             "  1B^  2GV  3B<  4G>\n  .    .    .    .\n\n\nbend the line\n",
             0},
        Case{"join",
             {"join"},
             "",
             sequence,
             "\nFri Sep 21 2026\nFigure 12\nHEADS PASS THRU, SIDES DIVIDE\n\n"
             "  1B^  2GV  3B<  4G>\n  .    .    .    .\n\nBEND THE LINE\n",
             0},
        Case{"switchhs",
             {"switchhs"},
             "",
             sequence,
             "\nFri Sep 21 2026\nFigure 12\nSIDES PASS THRU, HEADS DIVIDE\n\n"
             "  1B^  2GV  3B<  4G>\n  .    .    .    .\n\n\nBEND THE LINE\n",
             0},
        Case{"binary_bytes_kept", {"join"}, "", all_bytes(), all_bytes() + "\n", 0},
        // A CR LF file comes out in CR LF to its last line.
        Case{"rmpic_crlf",
             {"rmpic"},
             "",
             crlf(sequence),
             crlf("Fri Sep 21 2026\nFigure 12\nHEADS PASS THRU, SIDES DIVIDE\nBEND THE LINE\n"),
             0},
        Case{"add1_crlf", {"add1"}, "", "Figure 99\r\nFigure 5\r\n", "Figure 100\r\n", 0},
        Case{"empty_input", {"switchhs"}, "", "", "", 0},
        Case{"add1", {"add1"}, "", "Figure 99\nFigure 5\n", "Figure 100\n", 0},
        Case{"add1_beside_unknown", {"add1", "bogus"}, "", "12", "13\n", 0},
        Case{"add1_without_a_line", {"add1"}, "", "", "", 1},
        // Without arguments, an invocation name holding "rmpic" removes
        // pictures; the test is case-sensitive and covers the folder part.
        Case{"named_rmpic", {}, "rmpic", "A\n\n1B^\n", "A\n", 0},
        Case{"named_my_rmpic", {}, "my-rmpic", "A\n\n1B^\n", "A\n", 0},
        Case{"folder_named_rmpic", {}, "/opt/rmpic/bin/callmorph", "A\n\n1B^\n", "A\n", 0},
        Case{"named_in_capitals", {}, "RMPIC", "A\n\n1B^\n", usage, 1},
        Case{"name_ignored_with_arguments", {"lower"}, "rmpic", "A\n\n1B^\n", "a\n\n1B^\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// No arguments are given, so only the name chooses the operation: "rmpic" holds the word itself
// and "rmpic-tools/cm" holds it only in its folder, and both must keep just the text line.
TEST(Callmorph, InstalledUnderANameWithRmpic) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("rmpic-tools"));
    // program_alias makes each name run the callmorph program before it is started under that
    // name.
    for (const std::string& link : {dir.file("rmpic"), dir.file("rmpic-tools/cm")}) {
        testing_support::program_alias("callmorph", link);
        RunOptions options;
        options.input = "HEADS\n  1B^ 2GV\n  .   .\n";
        auto result = run_program(link, options);
        EXPECT_EQ(result.out, "HEADS\n") << link;
        EXPECT_EQ(result.status, 0) << link;
    }
}

// One line of 300000 bytes with a designator at its middle, then 100000 short picture lines, all
// under "partner", which exchanges B and G.
TEST(Callmorph, LongLinesAndManyBlocks) {
    std::string input, expected;
    std::string long_line(300000, 'x');
    long_line.replace(150000, 3, "2GV");
    input += long_line + "\n";
    // long_line was already appended to the input, so changing it here in place only builds the
    // expected text: "2GV" becomes "2BV".
    expected += long_line.replace(150000, 3, "2BV") + "\n";
    for (int i = 0; i < 100000; ++i) {
        input += "  1B^  3G>\n";
        expected += "  1G^  3B>\n";
    }
    RunOptions options;
    options.args = {"partner"};
    options.input = input;
    auto result = run_program(program_path("callmorph"), options);
    // EXPECT_TRUE on == keeps the large texts out of the failure message, which shows only their
    // two sizes.
    EXPECT_TRUE(result.out == expected)
        << "output differs; sizes " << result.out.size() << " and " << expected.size();
    EXPECT_EQ(result.status, 0);
}

// For a dancer keyword, for "add1" and for no arguments at all (the usage path), a standard output
// that refuses writes must give "write error" with its reason and status 1.
TEST(Callmorph, FailedWritesAreReported) {
    SUITE_REQUIRE(testing_support::failing_output().need);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"heads"}, {"add1"}, {}}) {
        RunOptions options;
        options.args = args;
        options.input = sequence;
        options.stdout_path = testing_support::failing_output().path;
        auto result = run_program(program_path("callmorph"), options);
        EXPECT_EQ(result.err,
                  "callmorph: write error: " + testing_support::failing_output().reason + "\n");
        EXPECT_EQ(result.status, 1);
    }
}

// Standard input is a directory, whose reads fail with "Is a directory"; both the line loop
// ("rmpic") and "add1" must report this rather than treat it as the end of the input.
TEST(Callmorph, ReadErrorsAreReported) {
    TempDir dir;
    for (const char* keyword : {"rmpic", "add1"}) {
        RunOptions options;
        options.args = {keyword};
        options.stdin_path = dir.path();
        auto result = run_program(program_path("callmorph"), options);
        EXPECT_EQ(result.err, "callmorph: read error: standard input: Is a directory\n") << keyword;
        EXPECT_EQ(result.status, 1) << keyword;
    }
}

} // namespace
