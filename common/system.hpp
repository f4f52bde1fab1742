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
// Opens a file that exists for writing, without emptying it: -1 with ENOENT
// when there is none, and with EISDIR for a directory.
int open_existing_output(const std::string& path);
// Empties a file opened for writing.
bool truncate(int fd);
// Creates a new file for writing whose name is `prefix`, six letters and
// digits, then `suffix`, one that no file has yet; `path` is set to that
// name. Its permissions are those of a new file made by open_output().
int create_unique(const std::string& prefix, const std::string& suffix, std::string& path);
// Gives the file of `to` the permissions of the file of `from`, and its
// owner where the process may; a file that stands in for another looks as
// the other did. A system without such permissions does nothing.
bool keep_permissions(int from, int to);
// Renames `from` to `to` in one step, in place of any file `to` names.
bool replace(const std::string& from, const std::string& to);
// False, with EBUSY, when the file `path` names could not be replaced
// because another program holds it open: on Windows, where such a file
// cannot be replaced. True where it can be, or where nothing tells.
bool replaceable(const std::string& path);
bool remove(const std::string& path);
// True when `path` is itself a symbolic link (on Windows, any reparse point,
// such as a junction).
bool is_symbolic_link(const std::string& path);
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
    std::uint64_t links = 1; // the names the file has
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

// A file that a program fills under a temporary name and puts in place only
// at the end, such as an output written whole or not at all, is removed by
// the program itself when the run fails. Named here, it is also removed when
// the run ends before the program could do so: interrupted (SIGINT, SIGTERM,
// SIGHUP, or Ctrl-C and the closing of the console on Windows), stopped by
// a closed pipe, or by a mapped input that shrank. From the first such file
// on, a write beyond the process's limit on file sizes fails with EFBIG
// (reported as a full disk is) instead of ending the program. A signal that
// was ignored when the program started stays ignored. Up to four files at a
// time.
void remove_at_abnormal_end(const std::string& path);
// The file was put in place or removed: nothing more to do for it.
void forget_at_abnormal_end(const std::string& path);
// Removes the files named to remove_at_abnormal_end() at once, for a run
// that is about to end in a way no handler sees: so short of memory that the
// runtime gives up.
void remove_files_now();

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

// What the systems share of create_unique(): the names, `prefix`, six letters
// and digits, then `suffix`, each tried with `create`, which makes a file
// only where no file has the name, and fails with EEXIST where one has.
// `process` sets this process's names apart from those of others that draw
// names at the same moment. After 100 names taken, -1 with EEXIST.
namespace shared {
int create_unique(const std::string& prefix, const std::string& suffix, std::string& path,
                  std::uint64_t process, int (*create)(const std::string& path));
} // namespace shared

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
