// --help and --version through the built programs: an answer on standard
// output that reads nothing, even where a file of that name lies in the
// working folder, which is then reached as ./--help or beside other
// arguments.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "run_program.hpp"

using testing_support::program_path;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::TempDir;

namespace {

const char* const programs[] = {"rangepick", "tallyup",   "callmorph", "pagemark",
                                "chainup",   "probelist", "twocol",    "tailclip"};

const std::string sequence_file = "\nMon A\nTitle 7\ncall\n";

// A working folder that holds files named like the requests, and a standard
// input that is a file, so what a program reads shows in its offset.
struct Folder {
    TempDir dir;
    Folder() {
        dir.write("--help", sequence_file);
        dir.write("--version", sequence_file);
        dir.write("input", sequence_file);
    }
    RunOptions options(std::vector<std::string> args) const {
        return {.args = std::move(args), .stdin_path = dir.file("input"), .cwd = dir.path()};
    }
};

TEST(HelpAndVersion, AnswerOnStandardOutputAndReadNothing) {
    Folder folder;
    for (const char* program : programs) {
        auto help = run_program(program_path(program), folder.options({"--help"}));
        const std::string usage = std::string("Usage: ") + program;
        const std::string first_line = help.out.substr(0, help.out.find('\n'));
        EXPECT_TRUE(first_line == usage || first_line.starts_with(usage + " ")) << first_line;
        EXPECT_EQ(help.err, "") << program;
        EXPECT_EQ(help.status, 0) << program;
        EXPECT_EQ(help.stdin_offset, 0) << program;

        auto version = run_program(program_path(program), folder.options({"--version"}));
        EXPECT_EQ(version.out,
                  std::string(program) + " (sequence-suite) " SUITE_PROJECT_VERSION "\n");
        EXPECT_EQ(version.err, "") << program;
        EXPECT_EQ(version.status, 0) << program;
        EXPECT_EQ(version.stdin_offset, 0) << program;
    }
    // Under its second name callmorph answers as itself.
    RunOptions rmpic = folder.options({"--version"});
    testing_support::program_alias("callmorph", folder.dir.file("rmpic"));
    auto version = run_program(folder.dir.file("rmpic"), rmpic);
    EXPECT_EQ(version.out, "callmorph (sequence-suite) " SUITE_PROJECT_VERSION "\n");
}

// A help that could not be written is no success.
TEST(HelpAndVersion, AFailedWriteIsReported) {
    const testing_support::FailingOutput& full = testing_support::failing_output();
    SUITE_REQUIRE(full.need);
    for (const char* program : programs) {
        for (const char* request : {"--help", "--version"}) {
            auto result =
                run_program(program_path(program), {.args = {request}, .stdout_path = full.path});
            EXPECT_EQ(result.err, std::string(program) + ": write error: " + full.reason + "\n")
                << program << " " << request;
            EXPECT_EQ(result.status, 1) << program << " " << request;
        }
    }
}

// The file named --help is still there for whoever names it otherwise.
TEST(HelpAndVersion, AFileOfThatNameIsReachedAsBefore) {
    Folder folder;
    struct Case {
        const char* program;
        std::vector<std::string> args;
        std::string out;
        int status;
    };
    const std::string heading = "Following files are sequence file(s)\n";
    const Case cases[] = {
        {"tallyup", {"./--help"}, "\nMon A\nTitle 1\ncall\n", 0},
        {"chainup", {"./--help"}, sequence_file, 0},
        {"chainup", {"--help", "--version"}, sequence_file + "\f\nMon A\nTitle 7\ncall\n", 0},
        {"probelist", {"--help", "input"}, heading + "--help\ninput\n", 0},
        {"probelist", {"./--version"}, heading + "./--version\n", 0},
        {"twocol",
         {"--help", "--version"},
         " | \nMon A | Mon A\nTitle 7 | Title 7\ncall | call\n",
         0},
    };
    for (const Case& c : cases) {
        auto result = run_program(program_path(c.program), folder.options(c.args));
        EXPECT_EQ(result.out, c.out) << c.program << " " << c.args[0];
        EXPECT_EQ(result.err, "") << c.program << " " << c.args[0];
        EXPECT_EQ(result.status, c.status) << c.program << " " << c.args[0];
    }
    // rangepick takes a range first: the file is its second argument.
    auto split = run_program(program_path("rangepick"), folder.options({"-q", "1,1", "--help"}));
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(folder.dir.read("00reader.txt"), sequence_file);
}

} // namespace
