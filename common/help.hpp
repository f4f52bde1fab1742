#pragma once
// --help and --version, which every program of the suite answers alike.

#include <optional>
#include <span>
#include <string_view>

#include "program.hpp"

namespace seq {

// The version of the suite, as the build states it.
std::string_view suite_version();

// Answers a request for help or for the version, when it is the program's
// only argument: --help (or the system's own spelling of it, see
// sys::help_option) writes `help` to standard output; --version writes
// "<program> (sequence-suite) <version>" and a newline, naming the program
// by its fixed name. Either gives status 0, and nothing is read. Returns
// nothing for any other command line, which the program runs as it would
// without this: --help beside other arguments is a file name, a keyword or
// a range like any other word.
std::optional<int> answer_help_or_version(std::span<const std::string_view> args,
                                          std::string_view help, Streams& io);

} // namespace seq
