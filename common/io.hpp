#pragma once
// Opening files by name, and the program's own name, the same way in every
// program. Messages go through seq::Messages (program.hpp).

#include <string>

namespace seq {

// Opens a file for reading; -1 (with errno set) when it cannot be opened.
int open_input(const std::string& path);
// Creates or empties a file for writing; -1 (with errno set) on failure.
int open_output(const std::string& path);

// The program's fixed name, given once by its main: every message the suite
// adds of its own (read, write and close errors, running out of memory)
// names the program by it, whatever name it was started under. `name` must
// live as long as the program (a string literal).
void set_program_name(const char* name);
const char* program_name();

// Writes "<program>: out of memory" to standard error at once, without
// asking for memory itself.
void report_out_of_memory();

} // namespace seq
