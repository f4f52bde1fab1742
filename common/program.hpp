#pragma once
// The shape of every program of the suite.
//
// A program is one function,
//
//   int run(std::span<const std::string_view> args, const seq::Environment& env,
//           seq::Streams& io);
//
// given the arguments after its name, the environment it reads and its
// standard streams; it returns its exit status and never ends the process
// itself. Its main() is one line, seq::main(argc, argv, "name", run), which
// does for every program what they share: it takes the arguments from the
// system, builds the streams, runs the program, turns running out of memory
// into one line and status 1 instead of an abort, and finishes standard
// output, closing it, so that a failure reported only then is seen too.
// Tests call run() with streams in memory.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "line_reader.hpp"
#include "writer.hpp"

namespace seq {

// What a program may read of the world beyond its arguments: the
// environment variables it asks for, and the name it was started under.
class Environment {
  public:
    // Nothing set, started under no name: for tests.
    Environment() = default;
    // The variables of the process, looked up when asked for.
    static Environment of_process(std::string invocation_name);

    // Sets a variable, for tests.
    Environment& set(std::string name, std::string value);
    Environment& started_as(std::string invocation_name);

    // The value of a variable, empty when it is unset (a set variable may
    // have an empty value).
    std::optional<std::string_view> get(std::string_view name) const;
    // The invocation name as typed, directory part included; empty when the
    // program was started without one.
    std::string_view invocation_name() const { return invocation_name_; }

  private:
    bool process_ = false;
    std::vector<std::pair<std::string, std::string>> variables_;
    std::string invocation_name_;
};

// Standard error: one message a line, each written out at once. Every
// message the suite adds of its own names the program, by its fixed name.
class Messages {
  public:
    Messages(Writer& err, std::string_view program) : err_(err), program_(program) {}

    std::string_view program() const { return program_; }
    // "<program>: <text>"
    void warn(std::string_view text);
    // "<program>: read error: <name>: <reason>"; for `input_shrank`,
    // "<program>: read error: the input file shrank while it was read".
    void read_error(std::string_view name, int error);
    // "<program>: write error: <reason>", or with a name before the reason.
    void write_error(int error, std::string_view name = {});
    // A text as it stands, newlines and all: the messages whose wording has
    // no program name, a prompt, a help text.
    void text(std::string_view text);

  private:
    Writer& err_;
    std::string_view program_;
};

// A program's standard input, output and error.
struct Streams {
    LineReader& in;
    Writer& out;
    Messages& err;
};

using Program = int (*)(std::span<const std::string_view> args, const Environment& env,
                        Streams& io);

struct MainOptions {
    std::size_t output_block = Writer::default_block;
};

// The whole main() of a program called `name`.
int main(int argc, char** argv, const char* name, Program run, MainOptions options = {});

// A run with its streams in memory, for tests: standard input holds
// `input`, handed out at most `chunk` bytes at a time.
struct MemoryRun {
    int status = 1;
    std::string out;
    std::string err;
};
MemoryRun run_in_memory(Program run, std::string_view name, std::span<const std::string_view> args,
                        std::string_view input = {}, const Environment& env = {},
                        std::size_t chunk = LineReader::default_block);

// Flushes and closes standard output at the end of a run. A failure is
// reported as a write error and gives status 1; otherwise `status` stands.
int finish(Streams& io, int status);

} // namespace seq
