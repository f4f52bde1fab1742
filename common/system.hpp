#pragma once
// The system layer: every call the suite makes to the operating system, and
// every system header it needs, sit behind this one small interface.
// system_posix.cpp implements it for Linux and the other POSIX systems,
// system_windows.cpp for Windows; the build compiles one of them. Above this
// layer the code is standard C++ and never asks which system it runs on.
//
// Files are named by descriptors. Every byte is read and written as it is:
// there is no text mode on any system, no line-end change and no byte (such
// as Ctrl-Z) that ends an input early; line ends are the suite's own
// business (line.hpp). Calls that fail return -1 or false and leave the
// reason in errno.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace seq::sys {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// Opens a file for reading. A directory opens too, and its first read fails
// with EISDIR, on every system: a program reports that as a read error.
int open_input(const std::string& path);
// Creates a file for writing, or empties it.
int open_output(const std::string& path);
// Creates and opens an unnamed file for reading and writing in TMPDIR (or
// the system's folder for temporary files). It is gone once it is closed or
// the program ends, however it ends.
int open_temporary();
int close(int fd);

// Reading and writing, retried when a signal interrupts them. A write may
// write less than it was given. Writing to a pipe whose reader has gone ends
// the program quietly, as a POSIX system's default for SIGPIPE does, unless
// the program was started with SIGPIPE ignored: then the write fails with
// EPIPE and is reported like any other failure.
std::ptrdiff_t read(int fd, char* data, std::size_t size);
std::ptrdiff_t write(int fd, const char* data, std::size_t size);
// Writes two pieces in one call where the system allows it.
std::ptrdiff_t write_two(int fd, std::string_view first, std::string_view second);

// What a descriptor or a path names.
struct FileInfo {
    bool regular = false; // a regular file: it can be mapped and read twice
    bool directory = false;
    std::uint64_t size = 0; // of a regular file
    // The file's identity: two names with the same identity are one file.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};
bool describe(int fd, FileInfo& info);
bool describe(const std::string& path, FileInfo& info);

// The offset of a descriptor that can seek, or -1.
std::int64_t offset(int fd);
bool seek(int fd, std::uint64_t to);
// True when writes to the descriptor go to the end of its file.
bool appends(int fd);

// Mapping a regular file for reading, a window at a time. map() returns
// null when the file cannot be mapped: it is then read instead. An offset
// is a multiple of page_size().
std::size_t page_size();
const char* map(int fd, std::uint64_t offset, std::size_t length);
void unmap(const char* data, std::size_t length);
// From here on, a mapped file that another program truncates under the
// reader ends the program with "<program>: read error: the input file
// shrank while it was read" and status 1, instead of a crash.
void report_truncated_mappings();
// What follows the program's name in that message, whole line.
inline constexpr std::string_view shrank_message =
    ": read error: the input file shrank while it was read\n";

// Copies up to `length` bytes from the offset of `from` to that of `to`,
// inside the system where it can. Returns the count, 0 at the end of `from`,
// or -1 with `write_failed` telling whether writing (or else reading) failed.
std::ptrdiff_t copy(int from, int to, std::size_t length, bool& write_failed);

// The system's text for an errno value.
std::string error_text(int error);

// The last `byte` among `size` bytes at `data`, or null.
const char* find_last(const char* data, char byte, std::size_t size);

// The plain versions of the calls above that a system may do faster
// (find_last, copy), built for every system: a system without the faster
// call uses them, and the tests hold them to the same cases.
namespace fallback {
const char* find_last(const char* data, char byte, std::size_t size);
std::ptrdiff_t copy(int from, int to, std::size_t length, bool& write_failed);
} // namespace fallback

// The system's own spelling of a request for a program's help, beside
// --help: "/?" on Windows, where programs answer it; empty where there is
// none. As the only argument it is never taken as a wildcard pattern.
std::string_view help_option();

// Prepares the process before its main work: the standard streams carry
// bytes unchanged. Returns the arguments after the program's name, as UTF-8
// text; on a system whose shells leave wildcard patterns to the program,
// each pattern that matches files is expanded into their names. `name` is
// the invocation name, as typed.
std::vector<std::string> start(int argc, char** argv, std::string& name);

} // namespace seq::sys
