#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "io.hpp"
#include "line.hpp"
#include "line_reader.hpp"
#include "program.hpp"
#include "run_program.hpp"
#include "sequence.hpp"
#include "system.hpp"
#include "writer.hpp"

using namespace std::string_literals;
using seq::LineReader;

namespace {

std::vector<std::string> read_all(LineReader& reader) {
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line))
        lines.emplace_back(line);
    return lines;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        std::ptrdiff_t n = seq::sys::write(fd, bytes.data(), bytes.size());
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// An unnamed scratch file holding `content`, its offset at the start; -1
// when it cannot be made.
int scratch_file(const std::string& content = {}) {
    int fd = seq::sys::open_temporary();
    if (fd < 0)
        return -1;
    if (!write_all(fd, content) || !seq::sys::seek(fd, 0)) {
        seq::sys::close(fd);
        return -1;
    }
    return fd;
}

// A pipe, both ends in binary mode.
bool make_pipe(int fds[2]) {
#ifdef _WIN32
    return _pipe(fds, 65536, _O_BINARY) == 0;
#else
    return pipe(fds) == 0;
#endif
}

// The unit in which a mapped file is placed: a page, or on Windows the
// allocation granularity.
std::size_t page_size() {
    return seq::sys::page_size();
}

struct ReaderCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
};

void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class LineReaderCases : public ::testing::TestWithParam<ReaderCase> {};

// Every case is read with refills of many sizes, so each line end falls on,
// before and after a block boundary, and lines run longer than a block.
TEST_P(LineReaderCases, YieldsWholeLinesWhateverTheBlockSize) {
    const ReaderCase& c = GetParam();
    for (std::size_t chunk : {1u, 2u, 3u, 4u, 7u, 16u, 4096u}) {
        auto reader = LineReader::from_memory(c.input, chunk);
        EXPECT_EQ(read_all(reader), c.lines) << "chunk " << chunk;
        EXPECT_EQ(reader.error(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Common, LineReaderCases,
    ::testing::Values(ReaderCase{"empty", "", {}}, ReaderCase{"lone_newline", "\n", {"\n"}},
                      ReaderCase{"no_final_newline", "a\nbc", {"a\n", "bc"}},
                      ReaderCase{"blank_lines", "\n\n\nx\n", {"\n", "\n", "\n", "x\n"}},
                      ReaderCase{"nul_bytes", "a\0b\n\0\n"s, {"a\0b\n"s, "\0\n"s}},
                      ReaderCase{"form_feed_inside", "ab\fcd\n\f\n", {"ab\fcd\n", "\f\n"}},
                      ReaderCase{"long_line",
                                 std::string(5000, 'x') + "\nshort\n",
                                 {std::string(5000, 'x') + "\n", "short\n"}},
                      ReaderCase{"long_last_line",
                                 "a\n" + std::string(3000, 'y'),
                                 {"a\n", std::string(3000, 'y')}}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs of lines, read in any block size, put the input back together and
// always end at a line end (or at the end of the input).
TEST(LineReader, RunsOfLinesEndAtLineEnds) {
    const std::string input = "a\n\nbcd\n" + std::string(50, 'e') + "\nf\ng";
    for (std::size_t chunk : {1u, 2u, 5u, 64u}) {
        auto reader = LineReader::from_memory(input, chunk);
        std::string joined;
        std::string_view lines;
        while (reader.next_lines(lines)) {
            ASSERT_FALSE(lines.empty());
            if (joined.size() + lines.size() < input.size()) {
                EXPECT_EQ(lines.back(), '\n') << "chunk " << chunk;
            }
            joined.append(lines);
        }
        EXPECT_EQ(joined, input) << "chunk " << chunk;
    }
}

TEST(SequenceLines, FindsLineEndsAndTheLastLine) {
    EXPECT_EQ(seq::next_line_start("ab\ncd\n", 0), 3u);
    EXPECT_EQ(seq::next_line_start("ab\ncd\n", 3), 6u);
    EXPECT_EQ(seq::next_line_start("ab\ncd", 3), 5u);
    EXPECT_EQ(seq::next_line_start("ab\r\ncd\r\n", 0), 4u);
    const std::pair<std::string_view, std::size_t> last[] = {
        {"", 0},       {"\n", 0},           {"ab\n", 0},       {"ab\ncd\n", 3},  {"ab\ncd", 3},
        {"ab\n\n", 3}, {"ab\r\ncd\r\n", 4}, {"ab\r\n\r\n", 4}, {"ab\r\ncd\r", 4}};
    for (const auto& [lines, start] : last)
        EXPECT_EQ(seq::last_line_start(lines), start) << lines;
}

// A line end is a newline or a CR right before one; a CR anywhere else, and
// a Ctrl-Z, are ordinary bytes of the text.
TEST(LineEnds, SplitALineIntoItsTextAndItsEnd) {
    struct Case {
        std::string_view line, text, end;
    };
    const Case cases[] = {
        {"", "", ""},
        {"\n", "", "\n"},
        {"\r\n", "", "\r\n"},
        {"abc\n", "abc", "\n"},
        {"abc\r\n", "abc", "\r\n"},
        {"abc", "abc", ""},
        {"abc\r", "abc\r", ""},
        {"\r", "\r", ""},
        {"a\rb\n", "a\rb", "\n"},
        {"a\r\r\n", "a\r", "\r\n"},
        {"\x1a\n", "\x1a", "\n"},
    };
    for (const Case& c : cases) {
        seq::Line line(c.line);
        EXPECT_EQ(line.text, c.text) << c.line;
        EXPECT_EQ(line.end, c.end) << c.line;
        EXPECT_EQ(seq::text_of(c.line), c.text);
        EXPECT_EQ(seq::end_of(c.line), c.end);
        EXPECT_EQ(line.has_end(), !c.end.empty());
        EXPECT_EQ(seq::is_lone_newline(c.line), c.text.empty() && !c.end.empty()) << c.line;
    }
}

// An end of a program's own follows the most recent line that had one: a
// line without an end leaves the last one as it was.
TEST(LineEnds, RememberTheMostRecentEnd) {
    seq::LineEnds ends;
    EXPECT_EQ(ends.last(), "\n");
    ends.note("a\r\nb\r\n");
    EXPECT_EQ(ends.last(), "\r\n");
    ends.note("last line");
    EXPECT_EQ(ends.last(), "\r\n");
    EXPECT_EQ(ends.of("last line"), "\r\n");
    EXPECT_EQ(ends.of("own\n"), "\n");
    ends.note("x\n");
    EXPECT_EQ(ends.of("y"), "\n");
}

TEST(LineEnds, LookPastAByteOrderMarkOnTheFirstLine) {
    const std::string mark = "\xEF\xBB\xBF";
    EXPECT_EQ(seq::past_byte_order_mark(mark + "\r\n"), "\r\n");
    EXPECT_TRUE(seq::is_lone_newline(seq::past_byte_order_mark(mark + "\n")));
    EXPECT_TRUE(seq::is_date_line(seq::past_byte_order_mark(mark + "Mon A\n")));
    EXPECT_TRUE(seq::is_separator_line(seq::past_byte_order_mark(mark + "\f\r\n")));
    EXPECT_EQ(seq::past_byte_order_mark("\xEF\xBB\n"), "\xEF\xBB\n");
    EXPECT_EQ(seq::past_byte_order_mark("abc"), "abc");
    EXPECT_FALSE(seq::is_lone_newline(mark + "\n"));
}

// A regular file is mapped a window at a time; lines that cross a window, or
// span several, must come out exactly as when the same bytes are read.
TEST(LineReader, MapsARegularFileWindowByWindow) {
    const std::size_t page = page_size();
    const std::string inputs[] = {
        std::string(page - 1, 'a') + "\n" + std::string(page, 'b') + "\nc\n",
        std::string(3 * page + 5, 'x') + "\n\0\n"s + std::string(page - 3, 'y'),
        "short\nlines\n",
        std::string(page, '\n'),
    };
    for (const std::string& input : inputs) {
        int fd = scratch_file(input);
        ASSERT_GE(fd, 0);
        auto expected_reader = LineReader::from_memory(input);
        const std::vector<std::string> expected = read_all(expected_reader);
        for (std::uint64_t start : {0u, 1u}) {
            ASSERT_TRUE(seq::sys::seek(fd, start));
            LineReader lines(fd, page, page);
            std::vector<std::string> got = read_all(lines);
            EXPECT_EQ(lines.error(), 0);
            if (start == 0) {
                EXPECT_EQ(got, expected);
            } else {
                std::string joined;
                for (const auto& line : got)
                    joined += line;
                EXPECT_EQ(joined, input.substr(1));
            }
            // Runs of lines put the file back together too.
            ASSERT_TRUE(seq::sys::seek(fd, 0));
            LineReader runs(fd, page, page);
            std::string joined;
            std::string_view run;
            while (runs.next_lines(run))
                joined.append(run);
            EXPECT_EQ(joined, input);
        }
        seq::sys::close(fd);
    }
}

// A program whose output is appended to its own input reads the input as it
// was when it began, instead of chasing its own output without end.
TEST(LineReader, DoesNotChaseAFileThatGrowsWhileItIsRead) {
    const std::size_t page = page_size();
    const std::string first(2 * page, 'a');
    testing_support::TempDir dir;
    dir.write("growing", first);
    int fd = seq::open_input(dir.file("growing"));
    ASSERT_GE(fd, 0);
    std::FILE* more = std::fopen(dir.file("growing").c_str(), "ab");
    ASSERT_NE(more, nullptr);
    std::string joined;
    {
        LineReader reader(fd, page, page);
        std::string_view run;
        while (reader.next_lines(run)) {
            joined.append(run);
            ASSERT_EQ(std::fwrite("more\n", 1, 5, more), 5u);
            ASSERT_EQ(std::fflush(more), 0);
        }
    }
    std::fclose(more);
    seq::sys::close(fd);
    EXPECT_EQ(joined, first);
}

// A mapped file cut short by someone else is a reported read error with
// status 1, not a crash.
TEST(LineReaderDeathTest, ReportsAFileTruncatedWhileMapped) {
#if !GTEST_HAS_DEATH_TEST
    GTEST_SKIP() << "GoogleTest cannot run a piece of a test as a process of its own here";
#else
    const std::size_t page = page_size();
    testing_support::TempDir dir;
    const std::string path = dir.file("shrinking");
    const std::string content = "a\n" + std::string(4 * page, 'x');
    // Some systems (Windows) refuse to cut a file short while a view of it
    // is mapped: there the fault cannot happen.
    {
        dir.write("shrinking", content);
        int fd = seq::open_input(path);
        ASSERT_GE(fd, 0);
        std::error_code refused;
        {
            LineReader reader(fd, page, 4 * page);
            std::string_view line;
            reader.next(line);
            std::filesystem::resize_file(path, 0, refused);
        }
        seq::sys::close(fd);
        if (refused)
            GTEST_SKIP() << "this system does not cut short a file that is mapped: "
                         << refused.message();
    }
    dir.write("shrinking", content);
    int fd = seq::open_input(path);
    ASSERT_GE(fd, 0);
    EXPECT_EXIT(
        {
            // The first line maps the file; then it shrinks under the mapping.
            LineReader reader(fd, page, 4 * page);
            std::string_view line;
            reader.next(line);
            std::filesystem::resize_file(path, 0);
            reader.next(line);
        },
        ::testing::ExitedWithCode(1), "read error: the input file shrank while it was read");
    seq::sys::close(fd);
#endif
}

// A file cut short past the mapped window is a read error too, with the
// same words, not an early end: the lines that were lost would otherwise go
// missing from the output of a run that says it succeeded.
TEST(LineReader, ReportsAFileCutShortBeyondItsWindow) {
    const std::size_t page = page_size();
    testing_support::TempDir dir;
    const std::string path = dir.file("shrinking");
    std::string content;
    while (content.size() < 4 * page)
        content += std::string(99, 'x') + "\n";
    dir.write("shrinking", content);
    int fd = seq::open_input(path);
    ASSERT_GE(fd, 0);
    std::string got;
    int error = 0;
    std::error_code refused;
    {
        LineReader reader(fd, page, page);
        std::string_view line;
        if (reader.next(line))
            got += line;
        std::filesystem::resize_file(path, 2 * page, refused);
        while (!refused && reader.next(line))
            got += line;
        error = reader.error();
    }
    seq::sys::close(fd);
    if (refused)
        GTEST_SKIP() << "this system does not cut short a file that is mapped: "
                     << refused.message();
    EXPECT_EQ(error, seq::input_shrank);
    EXPECT_LE(got.size(), 2 * page);
    EXPECT_EQ(got, content.substr(0, got.size()));

    std::string said;
    seq::Writer err(&said);
    seq::Messages(err, "tailclip").read_error("standard input", error);
    EXPECT_EQ(said, "tailclip: read error: the input file shrank while it was read\n");
}

// A file that states another size than it holds, as the system's
// pseudo-files do: it states `stated_first` when reading begins and
// `stated_later` afterwards, and refuses to be mapped, as they refuse.
struct StatedSize {
    std::uint64_t stated_first;
    std::uint64_t stated_later;
    int asked = 0;
};
StatedSize* stated = nullptr;

bool describe_stated(int fd, seq::sys::FileInfo& info) {
    if (!seq::sys::describe(fd, info))
        return false;
    info.size = stated->asked++ == 0 ? stated->stated_first : stated->stated_later;
    return true;
}

const char* refuse_to_map(int, std::uint64_t, std::size_t) {
    return nullptr;
}

// The content of such a file is what it holds: a file that states the size
// 0 (the files of /proc) is read to its end, and so is one that ends before
// the size it states while it still states it (the files of /sys). Only a
// file whose size has fallen while it was read has been cut short.
TEST(LineReader, ReadsAFileByWhatItHoldsNotByTheSizeItStates) {
    struct Case {
        const char* name;
        std::size_t holds;
        StatedSize size;
        int error;
    };
    const Case cases[] = {
        {"states 0", 300000, {0, 0}, 0},
        {"states more, and still does", 100, {4096, 4096}, 0},
        {"states more, then more still", 100, {4096, 8192}, 0},
        {"states more, then less than it held", 100, {4096, 50}, seq::input_shrank},
    };
    const LineReader::FileCalls calls{describe_stated, refuse_to_map};
    for (const Case& c : cases) {
        std::string content;
        for (std::size_t i = 0; content.size() < c.holds; ++i)
            content += "line " + std::to_string(i) + "\n";
        content.resize(c.holds);
        int fd = scratch_file(content);
        ASSERT_GE(fd, 0);
        for (bool blocks : {false, true}) {
            ASSERT_TRUE(seq::sys::seek(fd, 0));
            StatedSize size = c.size;
            stated = &size;
            std::string got;
            int error = 0;
            {
                LineReader reader(fd, 4096, LineReader::default_window, calls);
                std::string_view piece;
                while (blocks ? reader.next_block(piece) : reader.next(piece))
                    got.append(piece);
                error = reader.error();
            }
            EXPECT_EQ(error, c.error) << c.name;
            if (c.error == 0) {
                EXPECT_TRUE(got == content) << c.name << ": " << got.size() << " bytes";
            }
        }
        seq::sys::close(fd);
    }
    stated = nullptr;
}

TEST(LineReader, ReadsFromADescriptorAcrossItsBlock) {
    int fds[2];
    ASSERT_TRUE(make_pipe(fds));
    std::string text = "one\n" + std::string(100, 'z') + "\nthree";
    ASSERT_TRUE(write_all(fds[1], text));
    seq::sys::close(fds[1]);
    {
        LineReader reader(fds[0], 8);
        EXPECT_EQ(read_all(reader),
                  (std::vector<std::string>{"one\n", std::string(100, 'z') + "\n", "three"}));
        EXPECT_EQ(reader.error(), 0);
    }
    seq::sys::close(fds[0]);
}

TEST(LineReader, ReportsAReadErrorInsteadOfAnEndOfInput) {
    // A directory opens for reading, on every system; its reads fail.
    int fd = seq::open_input(".");
    ASSERT_GE(fd, 0);
    {
        LineReader reader(fd);
        std::string_view line;
        EXPECT_FALSE(reader.next(line));
        EXPECT_EQ(reader.error(), EISDIR);
    }
    seq::sys::close(fd);
}

TEST(Writer, KeepsEveryByteInOrder) {
    std::string sink;
    seq::Writer out(&sink);
    out.put("ab\0c"s);
    out.put('\n');
    out.put(std::string(300000, 'q'));
    out.put_number(-42);
    out.put_number(INT64_MAX);
    EXPECT_TRUE(out.close());
    EXPECT_EQ(sink, "ab\0c\n"s + std::string(300000, 'q') + "-42" + "9223372036854775807");
}

// Small spans are gathered and large ones written as they are, the writes
// kept in step with the pages of the file even when the writer starts in
// the middle of one or appends: to a file, the bytes still arrive in order.
TEST(Writer, KeepsTheOrderOfSmallAndLargeSpansInAFile) {
    struct Start {
        std::size_t block;
        std::size_t offset; // bytes already in the file
        bool append;
    };
    for (Start start : {Start{64, 0, false}, Start{8192, 0, false}, Start{8192, 100, false},
                        Start{8192, 4095, true}, Start{8192, 5000, true}}) {
        testing_support::TempDir dir;
        const std::string path = dir.file("out");
        std::string expected(start.offset, '#');
        dir.write("out", expected);
        std::FILE* appending = nullptr;
        int fd = -1;
        if (start.append) {
            appending = std::fopen(path.c_str(), "ab");
            ASSERT_NE(appending, nullptr);
            fd = fileno(appending);
        } else {
            fd = seq::open_output(path);
            ASSERT_GE(fd, 0);
            ASSERT_TRUE(write_all(fd, expected));
        }
        {
            seq::Writer out(fd, false, start.block);
            for (std::size_t size : {3u, 20u, 5u, 100u, 1u, 64u, 15u, 16u, 7u, 1000u, 2u, 5000u,
                                     8191u, 9000u, 1u, 20000u, 4096u, 3u}) {
                std::string span(size, static_cast<char>('a' + size % 26));
                out.put(span);
                expected += span;
            }
            ASSERT_TRUE(out.close());
        }
        if (appending != nullptr)
            std::fclose(appending);
        else
            seq::sys::close(fd);
        const std::string written = dir.read("out");
        ASSERT_EQ(written.size(), expected.size()) << start.block << " " << start.offset;
        EXPECT_EQ(written, expected) << start.block << " " << start.offset;
    }
}

// Bytes assembled in the buffer take their place among those put, also when
// the buffer must go out first to make room; room for as much as the buffer
// holds is refused, and those bytes are put instead. A put after room that
// all but filled the buffer stays inside it.
TEST(Writer, TakesBytesAssembledInItsBuffer) {
    int fd = scratch_file();
    ASSERT_GE(fd, 0);
    std::string expected;
    {
        seq::Writer out(fd, false, 64);
        for (std::size_t size : {5u, 30u, 64u, 1u, 65u, 0u, 40u, 3u, 62u, 63u, 1u}) {
            std::string piece(size, static_cast<char>('a' + size % 26));
            out.put("<");
            if (char* room = out.reserve(size)) {
                piece.copy(room, size);
                out.commit(size);
            } else {
                EXPECT_GE(size, 64u);
                out.put(piece);
            }
            expected += "<" + piece;
        }
        EXPECT_FALSE(out.at_line_start());
        char* room = out.reserve(1);
        ASSERT_NE(room, nullptr);
        *room = '\n';
        out.commit(1);
        expected += "\n";
        EXPECT_TRUE(out.at_line_start());
        ASSERT_TRUE(out.close());
    }
    ASSERT_TRUE(seq::sys::seek(fd, 0));
    std::string written(expected.size() + 10, '\0');
    std::size_t size = 0;
    while (size < written.size()) {
        std::ptrdiff_t n = seq::sys::read(fd, written.data() + size, written.size() - size);
        if (n <= 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    seq::sys::close(fd);
    written.resize(size);
    EXPECT_EQ(written, expected);
}

TEST(Writer, TracksWhetherTheLastByteEndedALine) {
    std::string sink;
    seq::Writer out(&sink);
    EXPECT_TRUE(out.at_line_start());
    out.put("abc");
    EXPECT_FALSE(out.at_line_start());
    out.put('\n');
    EXPECT_TRUE(out.at_line_start());
}

TEST(Writer, RemembersAFailedWrite) {
    const testing_support::FailingOutput& full = testing_support::failing_output();
    SUITE_REQUIRE(full.need);
    int fd = seq::open_output(full.path);
    ASSERT_GE(fd, 0);
    seq::Writer out(fd, true, 16);
    out.put("more than sixteen bytes of text\n");
    out.put("and some more\n");
    EXPECT_FALSE(out.close());
    EXPECT_EQ(seq::sys::error_text(out.error()), full.reason);
}

TEST(Writer, ReportsAFailureOnlyFlushedAtTheEnd) {
    SUITE_REQUIRE(testing_support::failing_output().need);
    int fd = seq::open_output(testing_support::failing_output().path);
    ASSERT_GE(fd, 0);
    seq::Writer out(fd, true);
    out.put("short\n");
    EXPECT_FALSE(out.failed());
    EXPECT_FALSE(out.close());
}

struct LineTestCase {
    std::string line;
    bool date;
    bool separator;
};

TEST(SequenceLines, DateAndSeparatorTestsLookOnlyAtTheFirstBytes) {
    const LineTestCase cases[] = {
        {"Mon 3 Dec\n", true, false}, {"Sun ", true, false},     {"Sat x\n", true, false},
        {"Mon\n", false, false},      {"Mon", false, false},     {"MON \n", false, false},
        {"mon \n", false, false},     {" Mon \n", false, false}, {"Tue\t\n", false, false},
        {"\f\n", false, true},        {"\fMon \n", false, true}, {"a\f\n", false, false},
        {"", false, false},           {"\n", false, false},      {"Wed Thu \n", true, false},
        {"Thu \fx\n", true, false},   {"Fri \n", true, false},   {"Tue \n", true, false},
        {"Wed \n", true, false},      {"Thu \n", true, false},   {"\0Mon \n"s, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(seq::is_date_line(c.line), c.date) << '"' << c.line << '"';
        EXPECT_EQ(seq::is_separator_line(c.line), c.separator) << '"' << c.line << '"';
    }
}

TEST(PlainNumber, FollowsTheLeadingNumberRule) {
    const std::pair<std::string, std::int64_t> cases[] = {
        {"12", 12},
        {"007", 7},
        {"-3", -3},
        {"+4", 4},
        {" \t\n\v\f\r15", 15},
        {"12abc", 12},
        {"5-3", 5},
        {"", 0},
        {"-", 0},
        {"--3", 0},
        {"+-3", 0},
        {"abc", 0},
        {"- 3", 0},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-99999999999999999999999", INT64_MIN},
        {std::string(3000, '9'), INT64_MAX},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(seq::plain_number(text), value) << '"' << text << '"';
}

TEST(PlainNumber, IntVersionClampsToTheIntRange) {
    EXPECT_EQ(seq::plain_int("2147483647"), INT_MAX);
    EXPECT_EQ(seq::plain_int("2147483648"), INT_MAX);
    EXPECT_EQ(seq::plain_int("-2147483648"), INT_MIN);
    EXPECT_EQ(seq::plain_int("-2147483649"), INT_MIN);
    EXPECT_EQ(seq::plain_int("99999999999999999999"), INT_MAX);
    EXPECT_EQ(seq::plain_int("-40"), -40);
}

#if GTEST_HAS_DEATH_TEST
// The file of the test below, in the folder the test runs in, where a process
// that GoogleTest starts afresh for a piece of the test finds it too.
constexpr const char* half_written = "common_test-half-written.tmp";

// A program that the runtime gives up on while it fills a file under a
// temporary name: it ends the program through std::terminate with no
// exception, as when it cannot make the one that would report a shortage of
// memory.
int give_up_while_writing(std::span<const std::string_view>, const seq::Environment&,
                          seq::Streams&) {
    seq::sys::remove_at_abnormal_end(half_written);
    std::terminate();
}
#endif

// A run so short of memory that the runtime gives up still removes the files
// it was filling under temporary names, and ends with the one line and
// status 1.
TEST(ProgramDeathTest, AGiveUpForWantOfMemoryRemovesTheTemporaryFiles) {
#if !GTEST_HAS_DEATH_TEST
    GTEST_SKIP() << "GoogleTest cannot run a piece of a test as a process of its own here";
#else
    testing_support::write_file(half_written, "half written\n");
    char name[] = "tallyup";
    char* argv[] = {name, nullptr};
    EXPECT_EXIT(seq::main(1, argv, "tallyup", give_up_while_writing), ::testing::ExitedWithCode(1),
                "tallyup: out of memory");
    EXPECT_FALSE(std::filesystem::exists(half_written));
    std::error_code ignored;
    std::filesystem::remove(half_written, ignored);
#endif
}

} // namespace
