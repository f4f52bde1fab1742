// The system layer on Linux and the other POSIX systems. Linux offers a few
// faster calls (a mapping filled at once, a search from the end, a copy
// inside the kernel); a portable build (SUITE_PORTABLE_POSIX), which is what
// macOS and the BSDs get, uses the plain calls that every POSIX system has.

#include "system.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "io.hpp"

#if defined(__linux__) && !defined(SUITE_PORTABLE_POSIX)
#define SUITE_LINUX_CALLS 1
#else
#define SUITE_LINUX_CALLS 0
#endif

// Files past 2 GiB on 32-bit systems too: the build asks for 64-bit file
// offsets, and a build that lost the request fails here instead of failing
// to open large files.
static_assert(sizeof(off_t) >= 8, "64-bit file offsets are needed: define _FILE_OFFSET_BITS=64");

namespace seq::sys {

namespace {

void fill(const struct stat& st, FileInfo& info) {
    info.regular = S_ISREG(st.st_mode);
    info.directory = S_ISDIR(st.st_mode);
    info.size = info.regular ? static_cast<std::uint64_t>(st.st_size) : 0;
    info.device = static_cast<std::uint64_t>(st.st_dev);
    info.inode = static_cast<std::uint64_t>(st.st_ino);
    info.links = static_cast<std::uint64_t>(st.st_nlink);
}

// The files to remove should the run end abnormally. A slot holds a copy of
// a path, made before the slot is filled and freed after it is emptied, so
// a signal handler that reads the slots at any moment finds whole paths.
constexpr int guarded_slots = 4;
const char* volatile guarded[guarded_slots] = {};

// Only async-signal-safe calls: this runs inside signal handlers.
void remove_guarded() {
    for (int i = 0; i < guarded_slots; ++i)
        if (const char* path = guarded[i])
            ::unlink(path);
}

// Removes the files, then ends the program as the signal would have.
void on_ending_signal(int signal_number) {
    remove_guarded();
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

// A mapped file that another process truncates makes the next access to the
// lost pages raise SIGBUS. The handler may only make async-signal-safe
// calls: two writes and _exit. Output not yet written is lost either way;
// the message and the status tell that the run failed.
void on_bus_error(int) {
    const char* name = program_name();
    (void)!::write(STDERR_FILENO, name, std::strlen(name));
    (void)!::write(STDERR_FILENO, shrank_message.data(), shrank_message.size());
    remove_guarded();
    ::_exit(1);
}

} // namespace

int open_input(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int open_output(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int open_existing_output(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
}

bool truncate(int fd) {
    return ::ftruncate(fd, 0) == 0;
}

int create_unique(const std::string& prefix, const std::string& suffix, std::string& path) {
    return shared::create_unique(
        prefix, suffix, path, static_cast<std::uint64_t>(::getpid()), [](const std::string& name) {
            return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        });
}

bool keep_permissions(int from, int to) {
    struct stat st {};
    if (::fstat(from, &st) != 0)
        return false;
    // Only a privileged process may give a file away; any other keeps it.
    // The owner goes first: changing it may clear the set-user-ID bits.
    (void)!::fchown(to, st.st_uid, st.st_gid);
    return ::fchmod(to, st.st_mode & 07777) == 0;
}

bool replace(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool replaceable(const std::string&) {
    // A file is replaced by its name, whoever holds it open.
    return true;
}

bool remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool is_symbolic_link(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int open_temporary() {
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    path += "/sequence-suite-XXXXXX";
    int fd = ::mkstemp(path.data());
    if (fd < 0)
        return -1;
    // Unlinked at once: nothing is left behind, however the program ends.
    ::unlink(path.c_str());
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

int close(int fd) {
    return ::close(fd);
}

std::ptrdiff_t read(int fd, char* data, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(fd, data, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

std::ptrdiff_t write(int fd, const char* data, std::size_t size) {
    for (;;) {
        ssize_t n = ::write(fd, data, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

std::ptrdiff_t write_two(int fd, std::string_view first, std::string_view second) {
    iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                      {const_cast<char*>(second.data()), second.size()}};
    for (;;) {
        ssize_t n = ::writev(fd, parts, 2);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool describe(int fd, FileInfo& info) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    fill(st, info);
    return true;
}

bool describe(const std::string& path, FileInfo& info) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    fill(st, info);
    return true;
}

std::int64_t offset(int fd) {
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    return at < 0 ? -1 : static_cast<std::int64_t>(at);
}

bool seek(int fd, std::uint64_t to) {
    return ::lseek(fd, static_cast<off_t>(to), SEEK_SET) >= 0;
}

bool appends(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_APPEND) != 0;
}

std::size_t page_size() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

const char* map(int fd, std::uint64_t offset, std::size_t length) {
    // On Linux the pages are read in at once, in one call, instead of one
    // fault at a time.
    int flags = MAP_PRIVATE;
#if SUITE_LINUX_CALLS
    flags |= MAP_POPULATE;
#endif
    void* data = ::mmap(nullptr, length, PROT_READ, flags, fd, static_cast<off_t>(offset));
    return data == MAP_FAILED ? nullptr : static_cast<const char*>(data);
}

void unmap(const char* data, std::size_t length) {
    ::munmap(const_cast<char*>(data), length);
}

void report_truncated_mappings() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = on_bus_error;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
}

void remove_at_abnormal_end(const std::string& path) {
    static bool installed = false;
    if (!installed) {
        installed = true;
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
            struct sigaction previous {};
            if (::sigaction(signal_number, nullptr, &previous) != 0 ||
                previous.sa_handler == SIG_IGN)
                continue;
            struct sigaction action {};
            action.sa_handler = on_ending_signal;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal_number, &action, nullptr);
        }
        ::signal(SIGXFSZ, SIG_IGN);
    }
    for (int i = 0; i < guarded_slots; ++i) {
        if (guarded[i] == nullptr) {
            guarded[i] = ::strdup(path.c_str());
            return;
        }
    }
}

void forget_at_abnormal_end(const std::string& path) {
    for (int i = 0; i < guarded_slots; ++i) {
        const char* held = guarded[i];
        if (held != nullptr && path == held) {
            guarded[i] = nullptr;
            std::free(const_cast<char*>(held));
            return;
        }
    }
}

void remove_files_now() {
    remove_guarded();
}

std::ptrdiff_t copy(int from, int to, std::size_t length, bool& write_failed) {
    write_failed = false;
#if SUITE_LINUX_CALLS
    // Inside the kernel, without passing through this program, where both
    // ends allow it (two regular files); the plain loop below takes over
    // where they do not, and is not refused twice for the same pair.
    static int refused_from = -1, refused_to = -1;
    if (from != refused_from || to != refused_to) {
        ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, length, 0);
        if (n >= 0)
            return n;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
            errno != EBADF) {
            write_failed = errno == ENOSPC || errno == EFBIG || errno == EDQUOT;
            return -1;
        }
        refused_from = from;
        refused_to = to;
    }
#endif
    return fallback::copy(from, to, length, write_failed);
}

std::string error_text(int error) {
    return std::strerror(error);
}

std::string_view help_option() {
    return {};
}

const char* find_last(const char* data, char byte, std::size_t size) {
#if SUITE_LINUX_CALLS
    return static_cast<const char*>(::memrchr(data, byte, size));
#else
    return fallback::find_last(data, byte, size);
#endif
}

std::vector<std::string> start(int argc, char** argv, std::string& name) {
    // The shell has expanded the patterns already, and the streams carry
    // bytes as they are.
    name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace seq::sys
