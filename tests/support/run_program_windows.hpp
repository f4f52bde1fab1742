#pragma once
// What only the Windows harness offers: a command line as a user types it,
// whose wildcard patterns the program expands itself, and a reader of
// standard output that goes away early.

#include <cstddef>
#include <string>

#include "run_program.hpp"

namespace testing_support {

// Runs `program` with `arguments` as the text of its command line after the
// program's name, taken as it is. When `output_limit` bytes of standard
// output have come, the harness closes its end of that pipe, as a reader
// that has seen enough does.
RunResult run_command_line(const std::string& program, const std::string& arguments,
                           const RunOptions& options = {},
                           std::size_t output_limit = std::string::npos);

} // namespace testing_support
