// --help and --version, which every program answers alike, through each
// program's run(): the help names every option and keyword, the version is
// the suite's, and either is an answer only when it is the one argument.

#include <gtest/gtest.h>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "callmorph.hpp"
#include "chainup.hpp"
#include "help.hpp"
#include "pagemark.hpp"
#include "probelist.hpp"
#include "program.hpp"
#include "rangepick.hpp"
#include "system.hpp"
#include "tailclip.hpp"
#include "tallyup.hpp"
#include "twocol.hpp"

namespace {

struct Program {
    const char* name;
    seq::Program run;
    // What the help must name, each as a word of its own.
    std::vector<std::string_view> named;
};

// callmorph's help names every keyword of the table its arguments are
// compared with.
std::vector<std::string_view> callmorph_named() {
    std::vector<std::string_view> named = {"--help", "--version"};
    for (const callmorph::Keyword& keyword : callmorph::keywords)
        named.push_back(keyword.word);
    return named;
}

const Program programs[] = {
    {"rangepick",
     rangepick::run,
     {"-t", "-q", "-c", "-tqc", "-l", "-h", "-v", "--help", "--version", "QUIET_RANGEPICK",
      "00reader.txt", "0Xreader.txt"}},
    {"tallyup",
     tallyup::run,
     {"-h", "--help", "--version", "TALLYUP_LABEL", "TALLYUP_START_NUMBER"}},
    {"callmorph", callmorph::run, callmorph_named()},
    {"pagemark", pagemark::run, {"--help", "--version"}},
    {"chainup", chainup::run, {"--help", "--version"}},
    {"probelist", probelist::run, {"--help", "--version"}},
    {"twocol", twocol::run, {"-a", "-w", "--help", "--version"}},
    {"tailclip", tailclip::run, {"--help", "--version"}},
};

// Whether `word` stands in `text` as a word of its own: "boys" in "boys,"
// but not in "headboys", "-t" in "-t " but not in "-tqc".
bool names(std::string_view text, std::string_view word) {
    auto part_of_word = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    };
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        std::size_t end = at + word.size();
        if ((at == 0 || !part_of_word(text[at - 1])) &&
            (end == text.size() || !part_of_word(text[end])))
            return true;
    }
    return false;
}

seq::MemoryRun run(const Program& program, std::vector<std::string_view> args,
                   std::string_view input = "STANDARD INPUT\n") {
    return seq::run_in_memory(program.run, program.name, args, input);
}

TEST(Help, IsAUsageTextOnStandardOutputThatNamesEveryOptionAndKeyword) {
    for (const Program& program : programs) {
        seq::MemoryRun help = run(program, {"--help"});
        const std::string usage = std::string("Usage: ") + program.name;
        const std::string first_line = help.out.substr(0, help.out.find('\n'));
        EXPECT_TRUE(first_line == usage || first_line.starts_with(usage + " ")) << first_line;
        EXPECT_EQ(help.err, "") << program.name;
        EXPECT_EQ(help.status, 0) << program.name;
        // Standard input is not read, not even by the filters.
        EXPECT_EQ(help.out.find("STANDARD INPUT"), std::string::npos) << program.name;
        for (std::string_view word : program.named)
            EXPECT_TRUE(names(help.out, word)) << program.name << " --help lacks " << word;
        // Whole lines that fit a terminal of 80 columns.
        ASSERT_FALSE(help.out.empty());
        EXPECT_EQ(help.out.back(), '\n') << program.name;
        std::size_t begin = 0;
        for (std::size_t end; (end = help.out.find('\n', begin)) != std::string::npos;
             begin = end + 1)
            EXPECT_LT(end - begin, 80u)
                << program.name << ": " << help.out.substr(begin, end - begin);
    }
}

TEST(Version, IsTheSuitesVersionUnderTheProgramsOwnName) {
    // The build states the version as MAJOR.MINOR.PATCH.
    const std::string_view version = seq::suite_version();
    std::size_t dots = 0;
    for (char c : version) {
        EXPECT_TRUE((c >= '0' && c <= '9') || c == '.') << version;
        dots += c == '.';
    }
    EXPECT_EQ(dots, 2u) << version;
    for (const Program& program : programs) {
        seq::MemoryRun answer = run(program, {"--version"});
        EXPECT_EQ(answer.out,
                  std::string(program.name) + " (sequence-suite) " + std::string(version) + "\n");
        EXPECT_EQ(answer.err, "") << program.name;
        EXPECT_EQ(answer.status, 0) << program.name;
    }
    // Started under its other name, callmorph is still callmorph.
    const std::string_view args[] = {"--version"};
    seq::MemoryRun rmpic = seq::run_in_memory(callmorph::run, "callmorph", args, {},
                                              seq::Environment().started_as("rmpic"));
    EXPECT_EQ(rmpic.out, "callmorph (sequence-suite) " + std::string(version) + "\n");
}

// Where the system has a spelling of its own for help ("/?" on Windows), it
// is --help; elsewhere it is an argument like any other.
TEST(Help, TheSystemsOwnSpellingAsksForItWhereThereIsOne) {
    const std::string_view spelling = seq::sys::help_option();
    for (const Program& program : programs) {
        seq::MemoryRun help = run(program, {"--help"});
        seq::MemoryRun answer = run(program, {spelling.empty() ? "/?" : spelling});
        if (spelling.empty()) {
            EXPECT_NE(answer.out, help.out) << program.name;
        } else {
            EXPECT_EQ(answer.out, help.out) << program.name;
            EXPECT_EQ(answer.status, 0) << program.name;
        }
    }
}

// Beside other arguments, --help and --version are what they were: a file
// name, a keyword, a range, an argument that is ignored.
TEST(Help, BesideOtherArgumentsIsWhatItWasBefore) {
    struct Case {
        const char* program;
        std::vector<std::string_view> args;
        std::string out;
        std::string err;
        int status;
    };
    const Case cases[] = {
        {"rangepick",
         {"--help", "file"},
         "",
         "rangepick: argument has unexpected characer(s), aborted\n",
         1},
        {"tallyup", {"--help", "file"}, "", "tallyup: only one file name, aborted\n", 1},
        {"tallyup", {"--version", "--help"}, "", "tallyup: only one file name, aborted\n", 1},
        {"callmorph", {"--help", "lower"}, callmorph::usage_text("callmorph"), "", 1},
        {"pagemark",
         {"--help", "x"},
         "STANDARD INPUT\n",
         "pagemark: arguments are ignored; reading standard input\n",
         0},
        {"chainup",
         {"--help", "--version"},
         "\n",
         "Can't open file: --help\nCan't open file: --version\n",
         1},
        {"probelist",
         {"--help", "--version"},
         "File --help not exist\nFile --version not exist\n",
         "",
         2},
        {"twocol",
         {"--help", "--version"},
         "",
         "twocol: can't open file: --help\ntwocol: can't open file: --version\n",
         1},
        {"tailclip",
         {"--version", "x"},
         "STANDARD INPUT\n",
         "tailclip: arguments are ignored; reading standard input\n",
         0},
    };
    for (const Case& c : cases) {
        const Program* program = nullptr;
        for (const Program& p : programs)
            if (std::string_view(p.name) == c.program)
                program = &p;
        ASSERT_NE(program, nullptr) << c.program;
        seq::MemoryRun result = run(*program, c.args);
        EXPECT_EQ(result.out, c.out) << c.program << " " << c.args[0] << " " << c.args[1];
        EXPECT_EQ(result.err, c.err) << c.program << " " << c.args[0] << " " << c.args[1];
        EXPECT_EQ(result.status, c.status) << c.program << " " << c.args[0] << " " << c.args[1];
    }
}

} // namespace
