/*
 * Runs the built chainup program as its own process and checks its standard output, standard error
 * and exit status. Each test writes its files into a fresh temporary directory and runs the
 * program there, so arguments are plain names. One parameterized test takes a table of cases.
 * Separate tests cover a directory given as a file, a CR LF line split across a 1 MiB window, a
 * failing standard output, large files, and "-" as standard input.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run_program.hpp"

using testing_support::program_path;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::TempDir;

namespace {

// Files as chainup expects them: a leading blank line, a title line and a call line. a_txt also
// ends in a closing separator line, a lone form feed, which chainup drops.
const std::string a_txt = "\nMon A\ncall one\n\f\n";
const std::string b_txt = "\nTue B\ncall two\n";
// The same files with CR LF ends, so the leading blank line and the separators must take CR LF
// too.
const std::string a_crlf = "\r\nMon A\r\ncall one\r\n\f\r\n";
const std::string b_crlf = "\r\nTue B\r\ncall two\r\n";

// One run of the program: the files to create, the arguments, and the exact output, error text and
// status expected.
struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // created in the working directory
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ChainupCases : public ::testing::TestWithParam<Case> {};

TEST_P(ChainupCases, Runs) {
    const Case& c = GetParam();
    TempDir dir;
    for (const auto& [name, content] : c.files)
        dir.write(name, content);
    auto result =
        run_program(program_path("chainup"), RunOptions{.args = c.args, .cwd = dir.path()});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
}

// In worked_example, a_txt loses its closing "\f\n" and b_txt its leading "\n", and "\f\n" goes
// between them. In first_file_missing, b.txt still gets a separator, since that follows argument
// position alone. In missing_newline_before_join, c.txt ends in "last" with no newline, so a
// newline goes out before the separator, and the final c.txt keeps its unended line. The empty and
// blank-only cases stop at statuses 2 and 3 before b.txt is read.
INSTANTIATE_TEST_SUITE_P(
    Chainup, ChainupCases,
    ::testing::Values(Case{"no_arguments", {}, {}, "\n", "", 0},
                      Case{"worked_example",
                           {{"a.txt", a_txt}, {"b.txt", b_txt}},
                           {"a.txt", "b.txt"},
                           "\nMon A\ncall one\n\f\nTue B\ncall two\n",
                           "",
                           0},
                      Case{"first_file_missing",
                           {{"b.txt", b_txt}},
                           {"a.txt", "b.txt"},
                           "\n\f\nTue B\ncall two\n",
                           "Can't open file: a.txt\n",
                           1},
                      Case{"dot_slash_dash_names_a_file",
                           {{"-", b_txt}},
                           {"./-", "--"},
                           "\nTue B\ncall two\n",
                           "Can't open file: --\n",
                           1},
                      Case{"single_file_three_times",
                           {{"a.txt", a_txt}},
                           {"a.txt", "a.txt", "a.txt"},
                           "\nMon A\ncall one\n\f\nMon A\ncall one\n\f\nMon A\ncall one\n",
                           "",
                           0},
                      Case{"empty_file_ends_the_run",
                           {{"a.txt", a_txt}, {"e.txt", ""}, {"b.txt", b_txt}},
                           {"a.txt", "e.txt", "b.txt"},
                           "\nMon A\ncall one\n",
                           "Can't get 1st line\n",
                           2},
                      Case{"blank_only_file_ends_the_run",
                           {{"a.txt", a_txt}, {"n.txt", "\n"}, {"b.txt", b_txt}},
                           {"a.txt", "n.txt", "b.txt"},
                           "\nMon A\ncall one\n",
                           "Can't get 2nd line\n",
                           3},
                      Case{"missing_newline_before_join",
                           {{"c.txt", "\nMon A\nlast"}, {"b.txt", b_txt}},
                           {"c.txt", "b.txt", "c.txt"},
                           "\nMon A\nlast\n\f\nTue B\ncall two\n\f\nMon A\nlast",
                           "",
                           0},
                      // Files of CR LF lines. The leading blank line waits for
                      // the first line of the first file that can be read.
                      Case{"crlf_worked_example",
                           {{"a.txt", a_crlf}, {"b.txt", b_crlf}},
                           {"a.txt", "b.txt"},
                           "\r\nMon A\r\ncall one\r\n\f\r\nTue B\r\ncall two\r\n",
                           "",
                           0},
                      Case{"crlf_first_file_missing",
                           {{"b.txt", b_crlf}},
                           {"a.txt", "b.txt"},
                           "\r\n\f\r\nTue B\r\ncall two\r\n",
                           "Can't open file: a.txt\n",
                           1},
                      Case{"crlf_blank_only_first_file",
                           {{"n.txt", "\r\n"}, {"b.txt", b_crlf}},
                           {"n.txt", "b.txt"},
                           "\r\n",
                           "Can't get 2nd line\n",
                           3},
                      Case{"empty_first_file_gets_a_newline",
                           {{"e.txt", ""}, {"b.txt", b_crlf}},
                           {"e.txt", "b.txt"},
                           "\n",
                           "Can't get 1st line\n",
                           2}),
    [](const auto& info) { return std::string(info.param.name); });

// A directory opens but cannot be read. The system's reason is reported, the status becomes 1 and
// the run goes on. b.txt, as the second argument, still gets a separator, and its first line gives
// the leading blank line its newline.
TEST(ChainupEndToEnd, DirectoryIsAReadError) {
    TempDir dir;
    dir.write("b.txt", b_txt);
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("sub")));
    auto result = run_program(program_path("chainup"),
                              RunOptions{.args = {"sub", "b.txt"}, .cwd = dir.path()});
    EXPECT_EQ(result.out, "\n\f\nTue B\ncall two\n");
    EXPECT_EQ(result.err, "chainup: read error: sub: Is a directory\n");
    EXPECT_EQ(result.status, 1);
}

// A file that cannot be read from its start gives the leading blank line no
// end: the next file does.
TEST(ChainupEndToEnd, DirectoryFirstThenCrLfFile) {
    TempDir dir;
    dir.write("b.txt", b_crlf);
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("sub")));
    auto result = run_program(program_path("chainup"),
                              RunOptions{.args = {"sub", "b.txt"}, .cwd = dir.path()});
    // The directory wrote nothing, not even a bare newline, so every CR LF here comes from b.txt.
    EXPECT_EQ(result.out, "\r\n\f\r\nTue B\r\ncall two\r\n");
    EXPECT_EQ(result.err, "chainup: read error: sub: Is a directory\n");
    EXPECT_EQ(result.status, 1);
}

// A file is mapped one window (1 MiB) at a time. A closing separator line
// whose CR ends the first window and whose newline begins the next is still
// one line, and dropped whole.
TEST(ChainupEndToEnd, CrLfLineAcrossTheEndOfAWindow) {
    const std::size_t window = 1024 * 1024;
    std::string body = "Mon A\r\n";
    while (body.size() + 40 < window - 4)
        body += "HEADS STAR THRU\r\n";
    // This pads the body to exactly window - 4 bytes. The loop leaves the body between window - 44
    // and window - 28 bytes, so the line of c's holds 22 to 38 bytes before its CR LF. After the
    // two-byte leading line, the closing form feed falls at window - 2 and its CR at window - 1.
    body += std::string(window - 4 - body.size() - 2, 'c') + "\r\n";
    std::string file = "\r\n" + body + "\f\r\n";
    // These check the split the test relies on: the CR is the last byte of the first window and
    // the newline the first byte of the next.
    ASSERT_EQ(file[window - 1], '\r');
    ASSERT_EQ(file[window], '\n');
    TempDir dir;
    dir.write("big.txt", file);
    auto result = run_program(program_path("chainup"),
                              RunOptions{.args = {"big.txt", "big.txt"}, .cwd = dir.path()});
    // The first copy loses its closing separator. The second loses its leading "\r\n" and gets a
    // separator with that end. EXPECT_TRUE with only the size keeps megabytes of mismatch out of
    // the log.
    EXPECT_TRUE(result.out == "\r\n" + body + "\f\r\n" + body)
        << "output of " << result.out.size() << " bytes differs";
    EXPECT_EQ(result.status, 0);
}

// Standard output goes to the path from testing_support::failing_output(), where writes fail, so
// only the error text, ending in its reason, and the status are checked.
TEST(ChainupEndToEnd, WriteErrorIsReported) {
    SUITE_REQUIRE(testing_support::failing_output().need);
    TempDir dir;
    dir.write("a.txt", a_txt);
    auto result = run_program(program_path("chainup"),
                              RunOptions{.args = {"a.txt"},
                                         .cwd = dir.path(),
                                         .stdout_path = testing_support::failing_output().path});
    EXPECT_EQ(result.err,
              "chainup: write error: " + testing_support::failing_output().reason + "\n");
    EXPECT_EQ(result.status, 1);
}

// Files far larger than the reader's block are copied byte for byte.
TEST(ChainupEndToEnd, LargeFiles) {
    TempDir dir;
    // Each sequence's third line holds 0 to 499 c's, so line ends fall at shifting offsets. Every
    // five hundredth sequence has an empty line before its separator, and that line must be kept.
    std::string body;
    for (int i = 0; i < 20000; ++i)
        body += "Mon " + std::to_string(i) + "\ntitle\n" + std::string(i % 500, 'c') + "\n\f\n";
    dir.write("big.txt", "\n" + body);
    auto result = run_program(program_path("chainup"),
                              RunOptions{.args = {"big.txt", "big.txt"}, .cwd = dir.path()});
    // body ends with a closing "\f\n", which is dropped from each copy; the separator written
    // between the copies puts one back.
    std::string once = body.substr(0, body.size() - 2);
    EXPECT_TRUE(result.out == "\n" + once + "\f\n" + once)
        << "output of " << result.out.size() << " bytes differs";
    EXPECT_EQ(result.status, 0);
}

// "-" is standard input, joined where it stands among the files: a pipe, a
// file, whose offset each "-" reads on from, or a directory, which is a read
// error under the name "-". A file named "-" is reached as "./-".
TEST(ChainupEndToEnd, ADashIsStandardInput) {
    TempDir dir;
    dir.write("a.txt", a_txt);
    dir.write("-", "\nWed F\nfile\n");
    dir.write("stdin", b_txt);
    std::filesystem::create_directory(dir.file("sub"));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        RunOptions options;
        std::string out;
        std::string err;
        int status;
        std::optional<long long> stdin_offset; // where standard input is left
    };
    // In pipe_between_files, "./-" reaches the file named "-" after the piped input. In directory,
    // a.txt still gets its separator, though nothing came before it, and loses its closing one.
    const Case cases[] = {
        {"pipe_between_files",
         {"a.txt", "-", "./-"},
         {.input = b_txt},
         "\nMon A\ncall one\n\f\nTue B\ncall two\n\f\nWed F\nfile\n",
         "",
         0,
         std::nullopt},
        {"file_read_on_by_a_second_dash",
         {"-", "-"},
         {.stdin_path = dir.file("stdin")},
         "\nTue B\ncall two\n",
         "Can't get 1st line\n",
         2,
         static_cast<long long>(b_txt.size())},
        {"directory",
         {"-", "a.txt"},
         {.stdin_path = dir.file("sub")},
         "\n\f\nMon A\ncall one\n",
         "chainup: read error: -: Is a directory\n",
         1,
         std::nullopt},
    };
    // Each case is copied so its options can take the arguments and the working directory.
    for (Case c : cases) {
        c.options.args = c.args;
        c.options.cwd = dir.path();
        auto result = run_program(program_path("chainup"), c.options);
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        if (c.stdin_offset) {
            EXPECT_EQ(result.stdin_offset, *c.stdin_offset) << c.name;
        }
    }
}

} // namespace
