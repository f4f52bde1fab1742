#include <gtest/gtest.h>
#include <string>

#include "probelist.hpp"
#include "program.hpp"
#include "run_program.hpp"

using namespace std::string_literals;

namespace {

TEST(SequenceHead, LeadingBlankLineThenADateLine) {
    const std::pair<std::string, bool> cases[] = {
        {"\nMon 3 Dec\nTitle 1\n", true},
        {"\nSun ", true}, // a date line at the end of the file
        {"\nFri \n", true},
        {"\nMon\tx\n", false}, // tab instead of the space
        {"\nmon x\n", false},  // lower case
        {"\nMON x\n", false},
        {"\n Mon x\n", false},
        {"\nMon\n", false}, // the fourth byte is the newline
        {"\nMon", false},
        {"\n", false}, // no second line
        {"", false},
        {"Mon 3 Dec\nTitle 1\n", false}, // date line at the top
        {"x\nMon x\n", false},           // first line holds text
        {" \nMon x\n", false},
        {"\0\nMon x\n"s, false}, // so is a NUL byte
        {"\n\nMon x\n", false},
        {"\n\fMon x\n", false},
    };
    for (const auto& [head, expected] : cases)
        EXPECT_EQ(probelist::is_sequence_head(head), expected) << '"' << head << '"';
}

// The leading blank line may end in CR LF and may follow a byte-order mark;
// a CR that ends no line is text, and the mark counts only at the very start.
TEST(SequenceHead, CrLfAndAByteOrderMark) {
    const std::string mark = "\xEF\xBB\xBF";
    const std::pair<std::string, bool> cases[] = {
        {"\r\nMon 3 Dec\r\nTitle 1\r\n", true},
        {"\r\nSun ", true},
        {"\r\nFri \r\n", true},
        {"\nTue x\r\n", true},
        {"\r\nWed x\n", true},
        {mark + "\nMon x\n", true},
        {mark + "\r\nSat ", true}, // the longest head that passes
        {"\r\nMon\r\n", false},
        {"\r\nMon", false},
        {"\r\n", false},
        {mark + "\r\n", false},
        {"\rMon x\n", false},       // a CR alone is text, and no line ends
        {"\r\r\nMon x\r\n", false}, // the first line's text is a CR
        {"\r", false},
        {" \r\nMon x\r\n", false},
        {"\r\n\r\nMon x\r\n", false},
        {"\r\n" + mark + "Mon x\r\n", false}, // a mark counts on the first line only
        {mark + mark + "\nMon x\n", false},
        {mark + "Mon x\r\n", false},
        {"\xEF\xBB\nMon x\n", false}, // part of a mark is text
        {"\x1A\r\nMon x\r\n", false}, // so is a Ctrl-Z
    };
    for (const auto& [head, expected] : cases) {
        EXPECT_EQ(probelist::is_sequence_head(head), expected) << '"' << head << '"';
        // Only the first bytes of a file are read: they decide alone.
        EXPECT_EQ(probelist::is_sequence_head(head.substr(0, probelist::head_length)), expected)
            << '"' << head << '"';
    }
}

// "-" is standard input, tested on its first bytes however the reader hands
// them out, and listed as "-". A second "-" reads on from where the first
// stopped. A file named "-" is reached by a path to it.
TEST(Run, ADashIsStandardInput) {
    testing_support::TempDir dir;
    dir.write("-", "not a sequence file\n");
    dir.write("s", "\nMon x\n");
    const std::string heading(probelist::heading);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string out;
        int status;
    };
    const Case cases[] = {
        {"sequence_file", {"-"}, "\nMon 3 Dec\nTitle 1\n", heading + "-\n", 0},
        {"crlf_and_mark", {"-"}, "\xEF\xBB\xBF\r\nSat ", heading + "-\n", 0},
        {"not_one", {"-"}, "\n\nMon x\n", "", 1},
        {"empty", {"-"}, "", "", 1},
        {"among_files", {dir.file("s"), "-"}, "\nTue x\n", heading + dir.file("s") + "\n-\n", 0},
        {"second_dash_reads_on", {"-", "-"}, "\nWed x\n", heading + "-\n", 0},
        {"path_to_a_file_named_dash", {dir.file("-")}, "\nMon x\n", "", 1},
    };
    for (std::size_t chunk : {1u, 4u, 4096u}) {
        for (const Case& c : cases) {
            std::vector<std::string_view> args(c.args.begin(), c.args.end());
            seq::MemoryRun result =
                seq::run_in_memory(probelist::run, "probelist", args, c.input, {}, chunk);
            EXPECT_EQ(result.out, c.out) << c.name << ", chunk " << chunk;
            EXPECT_EQ(result.err, "") << c.name;
            EXPECT_EQ(result.status, c.status) << c.name;
        }
    }
}

} // namespace
