// A sequence file past 2 GiB, read to its end by every program that opens a
// file and by a filter on standard input. A 32-bit build without 64-bit file
// offsets cannot even open such a file, and one that maps or holds too much
// of it runs out of address space; one whose offsets wrap writes early
// sequences where late ones belong. Each output is compared, byte for byte,
// with what is expected, as it streams: neither is ever held whole. (twocol's,
// twice the file's size, is checked by its size and its end.)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "run_program.hpp"

using testing_support::program_path;
using testing_support::run_program;
using testing_support::TempDir;

namespace {

// Past 2 GiB by enough to fill more than one window of a mapped reader.
constexpr std::uint64_t file_size = (std::uint64_t{1} << 31) + (std::uint64_t{48} << 20);

// Lays sequences out as a text holds them: each line as it is, or beside
// itself, as twocol lists a file with itself. The ordinal of a sequence
// stands in its call text, so each sequence differs from every other. The
// lines that never change are laid out once: the text is made again for
// every output checked, millions of sequences each time.
class SequenceText {
  public:
    explicit SequenceText(bool beside_itself) : beside_itself_(beside_itself) {
        lay(date_, "Fri Sep 21 2026  Club night\n");
        for (std::string_view line :
             {"BOYS CROSS RUN, GIRLS TRADE, RECYCLE, VEER LEFT, FERRIS WHEEL\n", "\n",
              "  1B>  1G<  4B>  4G<\n", "  .    .    .    .\n", "  2B>  2G<  3B>  3G<\n", "\n",
              "RIGHT AND LEFT GRAND\n"})
            lay(closing_, line);
    }

    // Appends a line, which ends in a newline.
    void lay(std::string& text, std::string_view line) const {
        if (beside_itself_)
            text.append(line.substr(0, line.size() - 1)).append(" | ");
        text.append(line);
    }

    // Appends sequence `k` with the title number `title`.
    void append(std::string& text, std::uint64_t k, std::uint64_t title) {
        text += date_;
        line_.assign("Figure ").append(std::to_string(title)).push_back('\n');
        lay(text, line_);
        line_.assign("HEADS SQUARE THRU 4, SIDES RIGHT AND LEFT THRU, DIXIE STYLE TO A WAVE (")
            .append(std::to_string(k))
            .append(")\n");
        lay(text, line_);
        text += closing_;
    }

  private:
    bool beside_itself_;
    std::string date_, closing_, line_;
};

std::string sequence(std::uint64_t k, std::uint64_t title) {
    std::string text;
    SequenceText(false).append(text, k, title);
    return text;
}

// A text made piece by piece: next(k, piece) appends piece k to `piece`, or
// returns false past the last one.
using Pieces = std::function<bool(std::uint64_t, std::string&)>;

struct Layout {
    std::uint64_t count;                // sequences
    std::string_view first_line = "\n"; // the leading blank line, or what replaces it
    bool numbered = false;              // titles 1 to count instead of 0
    bool beside_itself = false;         // every line listed beside itself, as by twocol
};

// The file: a leading blank line, then sequences 1 to count, each after the
// separator line that closes the one before.
Pieces sequence_file(Layout layout) {
    return [layout, text = SequenceText(layout.beside_itself)](std::uint64_t k,
                                                               std::string& piece) mutable {
        if (k > layout.count)
            return false;
        if (k == 0) {
            text.lay(piece, layout.first_line);
            return true;
        }
        if (k > 1)
            text.lay(piece, "\f\n");
        text.append(piece, k, layout.numbered ? k : 0);
        return true;
    };
}

// Looks at an output as it streams.
class Check {
  public:
    virtual ~Check() = default;
    virtual void feed(std::string_view data) = 0;
    // What went wrong, or empty when the output was what was expected.
    virtual std::string finish() = 0;
};

// Compares an output with the text of `expected`, byte for byte.
class StreamCheck : public Check {
  public:
    explicit StreamCheck(Pieces expected) : expected_(std::move(expected)) {}

    void feed(std::string_view data) override {
        while (!data.empty() && failure_.empty()) {
            if (at_ == pending_.size() && !refill()) {
                failure_ = "more output than expected from byte " + std::to_string(size_);
                return;
            }
            std::size_t n = std::min(data.size(), pending_.size() - at_);
            std::string_view want(pending_.data() + at_, n);
            if (data.substr(0, n) != want) {
                std::size_t i = 0;
                while (data[i] == want[i])
                    ++i;
                failure_ = "output differs at byte " + std::to_string(size_ + i) + ": \"" +
                           std::string(data.substr(i, 40)) + "\" instead of \"" +
                           std::string(want.substr(i, 40)) + "\"";
                return;
            }
            at_ += n;
            size_ += n;
            data.remove_prefix(n);
        }
    }

    std::string finish() override {
        if (failure_.empty() && (at_ < pending_.size() || refill()))
            failure_ =
                "output ends at byte " + std::to_string(size_) + ", short of what is expected";
        return failure_;
    }

  private:
    bool refill() {
        pending_.clear();
        at_ = 0;
        // A piece may be empty; the next one is asked for until text comes.
        while (pending_.empty())
            if (!expected_(piece_++, pending_))
                return false;
        return true;
    }

    Pieces expected_;
    std::uint64_t piece_ = 0;
    std::string pending_;
    std::size_t at_ = 0;
    std::uint64_t size_ = 0;
    std::string failure_;
};

// Checks the size of an output and its last bytes only: for an output too
// large to make again at a reasonable cost.
class TailCheck : public Check {
  public:
    TailCheck(std::uint64_t size, std::string tail) : size_(size), tail_(std::move(tail)) {}

    void feed(std::string_view data) override {
        seen_ += data.size();
        if (data.size() >= tail_.size()) {
            last_.assign(data.substr(data.size() - tail_.size()));
        } else {
            last_.append(data);
            if (last_.size() > tail_.size())
                last_.erase(0, last_.size() - tail_.size());
        }
    }

    std::string finish() override {
        if (seen_ != size_)
            return "output of " + std::to_string(seen_) + " bytes instead of " +
                   std::to_string(size_);
        if (last_ != tail_)
            return "output ends in \"" + last_ + "\" instead of \"" + tail_ + "\"";
        return "";
    }

  private:
    std::uint64_t size_, seen_ = 0;
    std::string tail_, last_;
};

// Runs a shell command line and checks its standard output as it streams.
// Returns what differs (empty when nothing does) and the exit status.
std::pair<std::string, int> check_output(const std::string& command, Check& check) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {"cannot start: " + command, -1};
    std::vector<char> block(1 << 20);
    // Read to the end even after a difference, so the program never blocks.
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), pipe)) > 0;)
        check.feed(std::string_view(block.data(), n));
    int status = ::pclose(pipe);
    return {check.finish(), WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

TEST(LargeFile, EveryReaderGoesPastTwoGibibytes) {
    SUITE_REQUIRE(testing_support::shell());
    TempDir dir;
    std::error_code error;
    auto space = std::filesystem::space(dir.path(), error);
    if (error || space.available < file_size + (std::uint64_t{256} << 20))
        GTEST_SKIP() << "not enough room for a file of " << (file_size >> 20) << " MiB in "
                     << dir.path();

    // The file, written piece by piece until it is long enough.
    const std::string big = dir.file("big.seq");
    std::uint64_t count = 0, lines = 0;
    {
        std::FILE* out = std::fopen(big.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        const Pieces file = sequence_file({.count = UINT64_MAX});
        std::string block;
        std::uint64_t written = 0;
        // Piece 0 is the leading blank line, piece k sequence k.
        for (std::uint64_t k = 0; written + block.size() < file_size; count = k++) {
            file(k, block);
            if (block.size() >= (1u << 20)) {
                lines += static_cast<std::uint64_t>(std::count(block.begin(), block.end(), '\n'));
                ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), out), block.size());
                written += block.size();
                block.clear();
            }
        }
        lines += static_cast<std::uint64_t>(std::count(block.begin(), block.end(), '\n'));
        ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), out), block.size());
        ASSERT_EQ(std::fclose(out), 0);
    }
    ASSERT_GT(std::filesystem::file_size(big), std::uint64_t{1} << 31);
    const std::string errors = dir.file("stderr");
    auto command = [&](const std::string& name, const std::string& args) {
        return testing_support::shell_command(name) + " " + args + " 2>" +
               testing_support::shell_quoted(errors);
    };

    // twocol lists the file beside itself: twice its size and " | " in the
    // place of each newline but the last on every line. Its size and its
    // last sequence tell that it read both copies to the end.
    std::string twocol_tail;
    SequenceText beside(true);
    beside.lay(twocol_tail, "\f\n");
    beside.append(twocol_tail, count, 0);
    const std::uint64_t size = std::filesystem::file_size(big);

    struct Stream {
        const char* name;
        std::string args;
        std::shared_ptr<Check> check;
    };
    const Stream streams[] = {
        {"tallyup", testing_support::shell_quoted(big),
         std::make_shared<StreamCheck>(sequence_file({.count = count, .numbered = true}))},
        {"chainup", testing_support::shell_quoted(big),
         std::make_shared<StreamCheck>(sequence_file({.count = count}))},
        {"twocol", testing_support::shell_quoted(big) + " " + testing_support::shell_quoted(big),
         std::make_shared<TailCheck>(2 * size + 2 * lines, twocol_tail)},
        {"pagemark", "< " + testing_support::shell_quoted(big),
         std::make_shared<StreamCheck>(sequence_file({.count = count, .first_line = "\f\n"}))},
    };
    for (const Stream& stream : streams) {
        auto [failure, status] = check_output(command(stream.name, stream.args), *stream.check);
        EXPECT_EQ(failure, "") << stream.name;
        EXPECT_EQ(status, 0) << stream.name;
        EXPECT_EQ(testing_support::read_file(errors), "") << stream.name;
    }

    // rangepick counts every sequence and copies the last two; the others go
    // to /dev/null, so that the disk holds one such file only.
    std::filesystem::create_symlink("/dev/null", dir.file("0Xreader.txt"));
    const std::string n = std::to_string(count);
    auto pick =
        run_program(program_path("rangepick"),
                    {.args = {std::to_string(count - 1) + "," + n, big}, .cwd = dir.path()});
    EXPECT_EQ(pick.err, "00reader.txt is created (2 from " + n +
                            " sequence(s))\n0Xreader.txt is created (" + std::to_string(count - 2) +
                            " from " + n +
                            " sequence(s))\nThank you for using rangepick V2.0, Tavrin.\n");
    EXPECT_EQ(pick.status, 0);
    EXPECT_TRUE(dir.read("00reader.txt") ==
                "\n" + sequence(count - 1, 0) + "\f\n" + sequence(count, 0));

    auto probe = run_program(program_path("probelist"), {.args = {big}});
    EXPECT_EQ(probe.out, "Following files are sequence file(s)\n" + big + "\n");
    EXPECT_EQ(probe.status, 0);
}

} // namespace
