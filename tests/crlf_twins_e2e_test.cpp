// A file whose lines end in CR LF and its twin whose lines end in a newline
// give the same outputs, but for their line ends: every program, every
// output, and the report and messages alike.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "text.hpp"

using testing_support::crlf;
using testing_support::program_path;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// Sequences set apart both ways (blank lines and separator lines), with
// pictures, dots lines, runs of empty lines, lines longer than tailclip
// keeps, a title without a space and a last line without an end.
const std::string sample = std::string("\n") +
                           "Fri Sep 21 2026  Club night\n"
                           "Opener 7\n"
                           "HEADS SQUARE THRU 4, SIDE BOY RUN\n"
                           "\n"
                           "\n"
                           "  1B^  1G^  2BV  2GV\n"
                           "  .    .    .    .\n"
                           "  4B<  4G>  3BV  3GV\n"
                           "\n" +
                           std::string(120, 'x') + "\n" +
                           " \n"
                           "Sat Sep 22 2026  Workshop\n"
                           "Lines 3\n"
                           "heads lead right, outheads trade\n"
                           "\f\n"
                           "Sun Sep 23 2026\n"
                           "Untitled\n"
                           "Basic 12\n"
                           "ALLEMANDE LEFT 9";

std::string lf(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            plain += text[i];
    return plain;
}

struct Invocation {
    const char* program;
    std::vector<std::string> args; // "IN" stands for the input file
    bool reads_stdin;
    std::vector<std::pair<std::string, std::string>> env = {};
};

const Invocation invocations[] = {
    {"rangepick", {"2,3", "IN"}, false},
    {"rangepick", {"-t", "3,12", "IN"}, false},
    {"rangepick", {"M-1", "IN"}, false},
    {"tallyup", {"IN"}, false},
    {"tallyup", {"IN"}, false, {{"TALLYUP_LABEL", "easy c1"}, {"TALLYUP_START_NUMBER", "5"}}},
    {"pagemark", {}, true},
    {"chainup", {"IN", "IN"}, false},
    {"probelist", {"IN", "IN"}, false},
    {"twocol", {"IN", "IN"}, false},
    {"tailclip", {}, true},
    {"callmorph", {"partner"}, true},
    {"callmorph", {"heads"}, true},
    {"callmorph", {"lower"}, true},
    {"callmorph", {"rmpic"}, true},
    {"callmorph", {"switchhs"}, true},
    {"callmorph", {"join"}, true},
    {"callmorph", {"add1"}, true},
};

// Runs one program in `dir` on its file "in.seq"; returns what it wrote,
// its two output files included.
std::vector<std::string> outputs(const Invocation& run, const TempDir& dir) {
    RunOptions options;
    for (const auto& arg : run.args)
        options.args.push_back(arg == "IN" ? "in.seq" : arg);
    if (run.reads_stdin)
        options.stdin_path = dir.file("in.seq");
    options.env = run.env;
    options.cwd = dir.path();
    RunResult result = run_program(program_path(run.program), options);
    std::vector<std::string> all = {result.out, result.err, std::to_string(result.status)};
    for (const char* name : {"00reader.txt", "0Xreader.txt"})
        if (dir.exists(name))
            all.push_back(dir.read(name));
    return all;
}

TEST(CrLfTwins, OutputsDifferOnlyInTheirLineEnds) {
    TempDir plain, twin;
    plain.write("in.seq", sample);
    twin.write("in.seq", crlf(sample));
    for (const Invocation& run : invocations) {
        std::string label = run.program;
        for (const auto& arg : run.args)
            label += " " + arg;
        std::vector<std::string> expected = outputs(run, plain);
        std::vector<std::string> got = outputs(run, twin);
        ASSERT_EQ(got.size(), expected.size()) << label;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(lf(got[i]), expected[i]) << label << ", output " << i;
            // Every line end the program wrote of what it read, copied or its
            // own, is CR LF; messages and probelist's list of names are not
            // made of the input's lines.
            if (i != 1 && run.program != std::string("probelist")) {
                EXPECT_EQ(crlf(expected[i]), got[i]) << label << ", output " << i;
            }
        }
    }
}

} // namespace
