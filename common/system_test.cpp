// The calls of the system layer that a system may do faster, and their plain
// versions that the other systems use: both are held to the same cases in
// every build, so a portable build runs what was tested here.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "system.hpp"

using namespace std::string_literals;
namespace sys = seq::sys;

namespace {

struct FindLast {
    const char* name;
    const char* (*find)(const char*, char, std::size_t);
};
const FindLast find_lasts[] = {{"system", sys::find_last}, {"fallback", sys::fallback::find_last}};

struct Copy {
    const char* name;
    std::ptrdiff_t (*copy)(int, int, std::size_t, bool&);
};
const Copy copies[] = {{"system", sys::copy}, {"fallback", sys::fallback::copy}};

struct FindCase {
    std::string data;
    char byte;
    std::size_t size;  // bytes searched from the start of data
    std::ptrdiff_t at; // the index expected, -1 for none
};

TEST(SystemFindLast, FindsTheLastByteWithinTheSize) {
    std::string long_text(1000, 'x');
    long_text[17] = '\n';
    std::string both_ends = long_text;
    both_ends[0] = both_ends[999] = '\n';
    const FindCase cases[] = {
        {"", '\n', 0, -1},
        {"abc", '\n', 3, -1},
        {"\n", '\n', 1, 0},
        {"a\nb\n", '\n', 4, 3},
        {"a\nb", '\n', 3, 1},
        {"a\nb\n", '\n', 3, 1}, // the byte just past the size is not looked at
        {"\n\n", '\n', 0, -1},
        {"a\0b\0c"s, '\0', 5, 3},
        {"x\xffy\xffz", '\xff', 5, 3},
        {long_text, '\n', 1000, 17},
        {both_ends, '\n', 1000, 999},
        {both_ends, '\n', 999, 17},
    };
    for (const FindLast& impl : find_lasts) {
        for (const FindCase& c : cases) {
            // Also from an address that is not aligned, as a line inside a
            // block is.
            for (std::size_t shift : {0u, 3u}) {
                std::string buffer = std::string(shift, '\n') + c.data;
                const char* data = buffer.data() + shift;
                const char* found = impl.find(data, c.byte, c.size);
                std::ptrdiff_t at = found == nullptr ? -1 : found - data;
                EXPECT_EQ(at, c.at) << impl.name << " in \"" << c.data.substr(0, 20) << "\" size "
                                    << c.size << " shift " << shift;
            }
        }
    }
}

// A scratch file holding `content`, its offset at the start.
int scratch(const std::string& content) {
    int fd = sys::open_temporary();
    if (fd < 0)
        return -1;
    if (sys::write(fd, content.data(), content.size()) !=
            static_cast<std::ptrdiff_t>(content.size()) ||
        !sys::seek(fd, 0)) {
        sys::close(fd);
        return -1;
    }
    return fd;
}

std::string contents(int fd) {
    std::string text;
    if (!sys::seek(fd, 0))
        return "(cannot seek)";
    char block[4096];
    for (std::ptrdiff_t n; (n = sys::read(fd, block, sizeof block)) > 0;)
        text.append(block, static_cast<std::size_t>(n));
    return text;
}

TEST(SystemCopy, CopiesFromTheOffsetsOfBothFilesUpToTheLength) {
    // More than one block of the plain copy, with every byte value.
    std::string source;
    for (std::size_t i = 0; i < 200000; ++i)
        source.push_back(static_cast<char>(i * 7 % 256));
    for (const Copy& impl : copies) {
        int from = scratch(source);
        int to = scratch("");
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        bool write_failed = true;
        // A piece from the middle, then the rest to the end.
        ASSERT_TRUE(sys::seek(from, 1000));
        EXPECT_EQ(impl.copy(from, to, 10, write_failed), 10) << impl.name;
        EXPECT_FALSE(write_failed) << impl.name;
        EXPECT_EQ(sys::offset(from), 1010) << impl.name;
        EXPECT_EQ(sys::offset(to), 10) << impl.name;
        std::ptrdiff_t n;
        std::size_t total = 10;
        while ((n = impl.copy(from, to, 1 << 20, write_failed)) > 0)
            total += static_cast<std::size_t>(n);
        EXPECT_EQ(n, 0) << impl.name;
        EXPECT_FALSE(write_failed) << impl.name;
        EXPECT_EQ(total, source.size() - 1000) << impl.name;
        EXPECT_TRUE(contents(to) == source.substr(1000)) << impl.name;
        sys::close(from);
        sys::close(to);
    }
}

TEST(SystemCopy, TellsAFailedReadFromAFailedWrite) {
    testing_support::TempDir dir;
    for (const Copy& impl : copies) {
        int folder = sys::open_input(dir.path());
        int to = scratch("");
        ASSERT_GE(folder, 0);
        ASSERT_GE(to, 0);
        bool write_failed = true;
        errno = 0;
        EXPECT_EQ(impl.copy(folder, to, 100, write_failed), -1) << impl.name;
        EXPECT_EQ(errno, EISDIR) << impl.name;
        EXPECT_FALSE(write_failed) << impl.name;
        sys::close(folder);
        sys::close(to);
    }
    const testing_support::FailingOutput& full = testing_support::failing_output();
    SUITE_REQUIRE(full.need);
    for (const Copy& impl : copies) {
        int from = scratch("some lines\nto copy\n");
        int to = sys::open_output(full.path);
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        bool write_failed = false;
        EXPECT_EQ(impl.copy(from, to, 100, write_failed), -1) << impl.name;
        EXPECT_EQ(sys::error_text(errno), full.reason) << impl.name;
        EXPECT_TRUE(write_failed) << impl.name;
        sys::close(from);
        sys::close(to);
    }
}

// The names tried for a new file, and how a try goes: a name that is taken
// makes the next try, any other failure ends them.
struct Tries {
    std::vector<std::string> names;
    int taken = 0;   // the first tries find their name taken
    int refusal = 0; // then a try fails with this errno, if not 0
    static Tries now;
    static int create(const std::string& path) {
        now.names.push_back(path);
        errno = static_cast<int>(now.names.size()) <= now.taken ? EEXIST : now.refusal;
        return errno == 0 ? 7 : -1;
    }
};
Tries Tries::now;

TEST(SystemUniqueNames, TriesFreshNamesWhileTheyAreTaken) {
    struct Case {
        const char* name;
        int taken;
        int refusal;
        int fd;
        int error;
        std::size_t tries;
    };
    const Case cases[] = {
        {"first_free", 0, 0, 7, 0, 1},
        {"three_taken", 3, 0, 7, 0, 4},
        {"refused", 1, EACCES, -1, EACCES, 2},
        {"all_taken", 1000, 0, -1, EEXIST, 100},
    };
    for (const Case& c : cases) {
        Tries::now = {.names = {}, .taken = c.taken, .refusal = c.refusal};
        std::string path;
        errno = 0;
        EXPECT_EQ(sys::shared::create_unique("out.txt.", ".tmp", path, 42, Tries::create), c.fd)
            << c.name;
        if (c.fd < 0) {
            EXPECT_EQ(errno, c.error) << c.name;
        }
        ASSERT_EQ(Tries::now.names.size(), c.tries) << c.name;
        EXPECT_EQ(path, Tries::now.names.back()) << c.name;
        for (const std::string& name : Tries::now.names) {
            ASSERT_EQ(name.size(), 18u) << name;
            EXPECT_TRUE(name.starts_with("out.txt.") && name.ends_with(".tmp")) << name;
            EXPECT_EQ(name.substr(8, 6).find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"),
                      std::string::npos)
                << name;
        }
        std::vector<std::string> sorted = Tries::now.names;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << c.name;
    }
    // The system's own call makes the file, under a name no other file had.
    testing_support::TempDir dir;
    std::string first, second;
    int a = sys::create_unique(dir.file("out."), ".tmp", first);
    int b = sys::create_unique(dir.file("out."), ".tmp", second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(dir.exists(first.substr(dir.path().size() + 1)));
    EXPECT_TRUE(dir.exists(second.substr(dir.path().size() + 1)));
    sys::close(a);
    sys::close(b);
}

} // namespace
