// The system layer on Windows.
//
// Descriptors are the C runtime's, each one opened in binary mode over a
// handle that this file makes with the wide-character calls, so that a file
// name is UTF-8 inside the suite and any name the system allows outside it.
// Reading and writing go through the runtime's binary calls: no byte is
// changed and none (Ctrl-Z) ends a file early. The arguments are taken from
// the command line as the system keeps it, in UTF-16, because the shells of
// Windows leave wildcard patterns to the program: they are expanded here.

#include "system.hpp"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string_view>

#include "io.hpp"

namespace seq::sys {

namespace {

// The status with which a POSIX shell shows a program ended by SIGPIPE
// (128 + 13): a script that looks at it sees the same on every system.
constexpr int closed_pipe_status = 128 + 13;

std::wstring to_wide(std::string_view text) {
    if (text.empty())
        return {};
    int length =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

std::string to_utf8(std::wstring_view text) {
    if (text.empty())
        return {};
    int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                          length, nullptr, nullptr);
    return utf8;
}

// The errno value for the reason a call of the system itself failed.
int errno_for(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_USER_MAPPED_FILE:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    default:
        return EIO;
    }
}

void fail_with(DWORD error) {
    errno = errno_for(error);
}

HANDLE handle_of(int fd) {
    intptr_t handle = ::_get_osfhandle(fd);
    if (handle == -1 || handle == -2) {
        errno = EBADF;
        return INVALID_HANDLE_VALUE;
    }
    return reinterpret_cast<HANDLE>(handle);
}

bool is_directory(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool names_directory(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Gives a handle a descriptor of the runtime, in binary mode. On failure
// the handle is closed.
int descriptor_for(HANDLE handle, int flags) {
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
        return -1;
    }
    ::_setmode(fd, _O_BINARY);
    return fd;
}

// Opens a file for writing, as `creation` says: made or emptied, opened as
// it is, or made only where there is none (failing with EEXIST where there
// is). Others may read, write and delete it meanwhile: a run that ends
// abnormally removes a file of its own so, before its handles close.
int open_for_writing(const std::string& path, DWORD creation) {
    std::wstring name = to_wide(path);
    if (names_directory(name)) {
        errno = creation == CREATE_NEW ? EEXIST : EISDIR;
        return -1;
    }
    HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail_with(::GetLastError());
        return -1;
    }
    return descriptor_for(handle, _O_WRONLY);
}

bool describe_handle(HANDLE handle, FileInfo& info) {
    info = FileInfo{};
    DWORD type = ::GetFileType(handle);
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
        fail_with(::GetLastError());
        return false;
    }
    if (type != FILE_TYPE_DISK)
        return true; // a pipe, a console or a device such as NUL
    BY_HANDLE_FILE_INFORMATION file;
    if (!::GetFileInformationByHandle(handle, &file)) {
        fail_with(::GetLastError());
        return false;
    }
    info.directory = (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.regular = !info.directory;
    if (info.regular)
        info.size = (static_cast<std::uint64_t>(file.nFileSizeHigh) << 32) | file.nFileSizeLow;
    info.device = file.dwVolumeSerialNumber;
    info.inode = (static_cast<std::uint64_t>(file.nFileIndexHigh) << 32) | file.nFileIndexLow;
    info.links = file.nNumberOfLinks;
    return true;
}

// The files to remove should the run end abnormally, as wide paths. A slot
// holds a copy made before the slot is filled and freed after it is
// emptied, so a handler that reads the slots at any moment finds whole
// paths. The files are open for deletion by others, so a file still open
// here goes when the program's handles close, at its end.
constexpr int guarded_slots = 4;
const wchar_t* volatile guarded[guarded_slots] = {};

void remove_guarded() {
    for (int i = 0; i < guarded_slots; ++i)
        if (const wchar_t* path = guarded[i])
            ::DeleteFileW(path);
}

// Ctrl-C, Ctrl-Break, or the console closing: the files go, and the
// program then ends as it would have.
BOOL WINAPI on_console_event(DWORD) {
    remove_guarded();
    return FALSE;
}

bool is_disk_file(HANDLE handle) {
    return handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_DISK;
}

// A mapped view whose pages cannot be brought in (the file went away under
// it, as on a network drive, or was cut short where the system allows that)
// raises an in-page error on access. The run ends as on POSIX systems, with
// a message and status 1 instead of a crash; only faults inside a mapped
// file are taken, every other exception goes on as before.
LONG WINAPI on_in_page_error(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode != EXCEPTION_IN_PAGE_ERROR || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    MEMORY_BASIC_INFORMATION memory;
    const void* address = reinterpret_cast<const void*>(record->ExceptionInformation[1]);
    if (::VirtualQuery(address, &memory, sizeof memory) == 0 || memory.Type != MEM_MAPPED)
        return EXCEPTION_CONTINUE_SEARCH;
    const char* name = program_name();
    DWORD ignored;
    HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    ::WriteFile(error, name, static_cast<DWORD>(std::strlen(name)), &ignored, nullptr);
    ::WriteFile(error, shrank_message.data(), static_cast<DWORD>(shrank_message.size()), &ignored,
                nullptr);
    remove_guarded();
    ::ExitProcess(1);
}

// A write to a pipe whose reader has gone fails with one of these (the last
// where the pipe is the host's, under Wine, or a named pipe that its server
// let go).
bool reader_gone(DWORD error) {
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
           error == ERROR_PIPE_NOT_CONNECTED;
}

// The runtime's calls on a descriptor that is not open (a standard stream
// the caller closed) fail with EBADF, as on POSIX systems, instead of ending
// the program as some versions of the runtime do by default.
void ignore_invalid_parameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {
}

// --- The command line ------------------------------------------------------

// One argument as typed: its text, and for each character whether it stood
// inside quotes (a quoted * or ? is not a wildcard).
struct Argument {
    std::wstring text;
    std::vector<bool> quoted;

    bool is_pattern() const {
        for (std::size_t i = 0; i < text.size(); ++i)
            if ((text[i] == L'*' || text[i] == L'?') && !quoted[i])
                return true;
        return false;
    }
};

bool is_blank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// Splits a command line as the C runtime does: white space apart from
// quotes ends an argument; 2n backslashes before a quote stand for n and the
// quote opens or closes a quoted part, 2n + 1 stand for n and a literal
// quote; "" inside a quoted part is a literal quote; other backslashes are
// literal. The program's name, first, ends at white space or at its
// closing quote and knows no backslash rule.
std::vector<Argument> split_command_line(const wchar_t* line) {
    std::vector<Argument> args;
    const wchar_t* p = line;
    Argument name;
    if (*p == L'"') {
        for (++p; *p != L'\0' && *p != L'"'; ++p) {
            name.text.push_back(*p);
            name.quoted.push_back(true);
        }
        if (*p == L'"')
            ++p;
    } else {
        for (; *p != L'\0' && !is_blank(*p); ++p) {
            name.text.push_back(*p);
            name.quoted.push_back(false);
        }
    }
    args.push_back(std::move(name));
    for (;;) {
        while (is_blank(*p))
            ++p;
        if (*p == L'\0')
            break;
        Argument arg;
        bool in_quotes = false;
        auto put = [&](wchar_t c) {
            arg.text.push_back(c);
            arg.quoted.push_back(in_quotes);
        };
        while (*p != L'\0' && (in_quotes || !is_blank(*p))) {
            std::size_t backslashes = 0;
            while (*p == L'\\') {
                ++backslashes;
                ++p;
            }
            if (*p == L'"') {
                for (std::size_t i = 0; i < backslashes / 2; ++i)
                    put(L'\\');
                if (backslashes % 2 == 1) {
                    put(L'"');
                    ++p;
                } else if (in_quotes && p[1] == L'"') {
                    put(L'"');
                    p += 2;
                } else {
                    in_quotes = !in_quotes;
                    ++p;
                }
            } else {
                for (std::size_t i = 0; i < backslashes; ++i)
                    put(L'\\');
                if (*p != L'\0' && (in_quotes || !is_blank(*p))) {
                    put(*p);
                    ++p;
                }
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

bool same_letter(wchar_t a, wchar_t b) {
    // File names on Windows compare without regard to case.
    return a == b || ::CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

// Whether `name` matches the last part of a pattern, from `at` on: * stands
// for any run of characters, ? for one, unless quoted.
bool matches(const Argument& pattern, std::size_t at, std::wstring_view name) {
    std::size_t p = at, n = 0, star = std::wstring::npos, star_n = 0;
    while (n < name.size()) {
        if (p < pattern.text.size() && !pattern.quoted[p] && pattern.text[p] == L'*') {
            star = p++;
            star_n = n;
        } else if (p < pattern.text.size() && ((!pattern.quoted[p] && pattern.text[p] == L'?') ||
                                               same_letter(pattern.text[p], name[n]))) {
            ++p;
            ++n;
        } else if (star != std::wstring::npos) {
            p = star + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (p < pattern.text.size() && !pattern.quoted[p] && pattern.text[p] == L'*')
        ++p;
    return p == pattern.text.size();
}

// The names of the files that a pattern matches, sorted; a pattern that
// matches nothing, or whose folder part holds a wildcard itself, stays as it
// was typed. As POSIX shells do, names that begin with a dot match only a
// pattern that begins with one.
std::vector<std::wstring> expand(const Argument& arg) {
    const std::wstring& text = arg.text;
    std::size_t cut = text.find_last_of(L"\\/:");
    std::size_t last = cut == std::wstring::npos ? 0 : cut + 1;
    for (std::size_t i = 0; i < last; ++i)
        if ((text[i] == L'*' || text[i] == L'?') && !arg.quoted[i])
            return {text};
    std::wstring folder = text.substr(0, last);
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW entry;
    HANDLE search = ::FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &entry,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring_view name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            if (name.front() == L'.' && text[last] != L'.')
                continue;
            if (matches(arg, last, name))
                found.push_back(folder + std::wstring(name));
        } while (::FindNextFileW(search, &entry));
        ::FindClose(search);
    }
    if (found.empty())
        return {text};
    std::sort(found.begin(), found.end(), [](const std::wstring& a, const std::wstring& b) {
        int order = ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                           static_cast<int>(b.size()), TRUE);
        return order == CSTR_EQUAL ? a < b : order == CSTR_LESS_THAN;
    });
    return found;
}

} // namespace

int open_input(const std::string& path) {
    std::wstring name = to_wide(path);
    // A directory opens only with the flag for it, and only then can its
    // first read fail as on POSIX systems, where the program reports it.
    DWORD flags = names_directory(name) ? FILE_FLAG_BACKUP_SEMANTICS : FILE_FLAG_SEQUENTIAL_SCAN;
    HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE && (flags & FILE_FLAG_BACKUP_SEMANTICS) != 0)
        handle = ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail_with(::GetLastError());
        return -1;
    }
    return descriptor_for(handle, _O_RDONLY);
}

int open_output(const std::string& path) {
    return open_for_writing(path, CREATE_ALWAYS);
}

int open_existing_output(const std::string& path) {
    return open_for_writing(path, OPEN_EXISTING);
}

bool truncate(int fd) {
    HANDLE handle = handle_of(fd);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(handle)) {
        fail_with(::GetLastError());
        return false;
    }
    return true;
}

int create_unique(const std::string& prefix, const std::string& suffix, std::string& path) {
    return shared::create_unique(
        prefix, suffix, path, ::GetCurrentProcessId(),
        [](const std::string& name) { return open_for_writing(name, CREATE_NEW); });
}

bool keep_permissions(int, int) {
    // A new file takes the permissions of its folder, as the one it
    // replaces did when it was made; a read-only file is never replaced,
    // since it cannot be opened for writing.
    return true;
}

bool replace(const std::string& from, const std::string& to) {
    if (::MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    DWORD error = ::GetLastError();
    if (!replaceable(to))
        return false;
    fail_with(error);
    return false;
}

bool replaceable(const std::string& path) {
    // A file that another program holds open, however it shares it, cannot
    // be replaced: a handle that shares nothing cannot be had on it then.
    HANDLE handle = ::CreateFileW(to_wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return true;
    }
    if (::GetLastError() != ERROR_SHARING_VIOLATION)
        return true;
    errno = EBUSY;
    return false;
}

bool remove(const std::string& path) {
    if (::DeleteFileW(to_wide(path).c_str()))
        return true;
    fail_with(::GetLastError());
    return false;
}

bool is_symbolic_link(const std::string& path) {
    DWORD attributes = ::GetFileAttributesW(to_wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

int open_temporary() {
    std::wstring folder;
    if (const wchar_t* tmpdir = ::_wgetenv(L"TMPDIR"); tmpdir != nullptr && *tmpdir != L'\0') {
        folder = tmpdir;
    } else {
        wchar_t path[MAX_PATH + 2];
        DWORD length = ::GetTempPathW(MAX_PATH + 2, path);
        if (length == 0 || length > MAX_PATH + 1) {
            fail_with(::GetLastError());
            return -1;
        }
        folder.assign(path, length);
    }
    if (folder.back() != L'\\' && folder.back() != L'/')
        folder.push_back(L'\\');
    // The system removes the file when its last handle closes, which it
    // does itself when the program ends, however it ends.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[64];
        ::swprintf(name, 64, L"sequence-suite-%lx-%lx-%x.tmp", ::GetCurrentProcessId(),
                   ::GetTickCount(), counter++);
        HANDLE handle = ::CreateFileW(
            (folder + name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return descriptor_for(handle, _O_RDWR);
        DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            fail_with(error);
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

int close(int fd) {
    return ::_close(fd);
}

std::ptrdiff_t read(int fd, char* data, std::size_t size) {
    HANDLE handle = handle_of(fd);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    _doserrno = 0;
    int n = ::_read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
    if (n < 0) {
        // A named pipe whose server has let the program go has ended.
        if (_doserrno == ERROR_PIPE_NOT_CONNECTED)
            return 0;
        // A directory opens, but every read fails: that is what it says.
        if (is_directory(handle))
            errno = EISDIR;
        return -1;
    }
    // Typed at a console, Ctrl-Z at the start of a line ends the input, as
    // every program there expects; in a file or a pipe it is a byte.
    DWORD mode;
    if (n > 0 && data[0] == '\x1a' && ::GetConsoleMode(handle, &mode))
        return 0;
    return n;
}

std::ptrdiff_t write(int fd, const char* data, std::size_t size) {
    HANDLE handle = handle_of(fd);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    // A file goes through the runtime, which keeps a descriptor opened to
    // append writing at the end of its file.
    if (::GetFileType(handle) == FILE_TYPE_DISK)
        return ::_write(fd, data, chunk);
    // Anything else (a pipe, a console, a device) is written directly: the
    // runtime's call does not say how far a large write to a pipe got.
    DWORD put = 0;
    if (::WriteFile(handle, data, chunk, &put, nullptr))
        return put;
    DWORD error = ::GetLastError();
    // The reader has gone: the run ends at once and quietly, as a POSIX
    // program ended by SIGPIPE.
    if (reader_gone(error)) {
        remove_guarded();
        ::_exit(closed_pipe_status);
    }
    if (put > 0)
        return put;
    fail_with(error);
    return -1;
}

std::ptrdiff_t write_two(int fd, std::string_view first, std::string_view second) {
    // Two short pieces go out in one call; otherwise the first goes alone
    // and the caller comes back for the rest.
    char joined[8192];
    if (first.size() + second.size() <= sizeof joined) {
        std::memcpy(joined, first.data(), first.size());
        std::memcpy(joined + first.size(), second.data(), second.size());
        return write(fd, joined, first.size() + second.size());
    }
    return first.empty() ? write(fd, second.data(), second.size())
                         : write(fd, first.data(), first.size());
}

bool describe(int fd, FileInfo& info) {
    HANDLE handle = handle_of(fd);
    return handle != INVALID_HANDLE_VALUE && describe_handle(handle, info);
}

bool describe(const std::string& path, FileInfo& info) {
    HANDLE handle = ::CreateFileW(to_wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail_with(::GetLastError());
        return false;
    }
    bool described = describe_handle(handle, info);
    int error = errno;
    ::CloseHandle(handle);
    errno = error;
    return described;
}

std::int64_t offset(int fd) {
    HANDLE handle = handle_of(fd);
    if (!is_disk_file(handle)) {
        errno = ESPIPE;
        return -1;
    }
    LARGE_INTEGER at{};
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &at, FILE_CURRENT)) {
        fail_with(::GetLastError());
        return -1;
    }
    return at.QuadPart;
}

bool seek(int fd, std::uint64_t to) {
    HANDLE handle = handle_of(fd);
    if (!is_disk_file(handle)) {
        errno = ESPIPE;
        return false;
    }
    // Through the runtime, which reads through the same descriptor: a read
    // that met the end marks the descriptor, and until a seek of its own
    // clears the mark, every later read there ends at once.
    return ::_lseeki64(fd, static_cast<__int64>(to), SEEK_SET) >= 0;
}

bool appends(int fd) {
    // A handle that may only append (as a shell's >> may give) writes at the
    // end whatever its offset says.
    HANDLE handle = handle_of(fd);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    struct AccessInformation {
        ACCESS_MASK flags;
    } access{};
    struct StatusBlock {
        void* status;
        ULONG_PTR information;
    } status{};
    using Query = LONG(WINAPI*)(HANDLE, StatusBlock*, void*, ULONG, int);
    static const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    constexpr int file_access_information = 8;
    if (query == nullptr ||
        query(handle, &status, &access, sizeof access, file_access_information) < 0)
        return false;
    return (access.flags & FILE_APPEND_DATA) != 0 && (access.flags & FILE_WRITE_DATA) == 0;
}

std::size_t page_size() {
    // A view of a file starts on a multiple of the allocation granularity
    // (64 KiB), not of the page size: that is the unit callers align to.
    static const std::size_t size = [] {
        SYSTEM_INFO system;
        ::GetSystemInfo(&system);
        return static_cast<std::size_t>(system.dwAllocationGranularity);
    }();
    return size;
}

const char* map(int fd, std::uint64_t offset, std::size_t length) {
    HANDLE handle = handle_of(fd);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    HANDLE mapping = ::CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr)
        return nullptr;
    void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                                 static_cast<DWORD>(offset), length);
    // The view keeps the mapping alive on its own.
    ::CloseHandle(mapping);
    return static_cast<const char*>(view);
}

void unmap(const char* data, std::size_t) {
    ::UnmapViewOfFile(data);
}

void report_truncated_mappings() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    ::AddVectoredExceptionHandler(1, on_in_page_error);
}

// Windows has no call that copies between two files by itself.
std::ptrdiff_t copy(int from, int to, std::size_t length, bool& write_failed) {
    return fallback::copy(from, to, length, write_failed);
}

std::string error_text(int error) {
    // The only busy file here is one that another program holds open.
    if (error == EBUSY)
        return "the file is open in another program";
    return std::strerror(error);
}

std::string_view help_option() {
    return "/?";
}

void remove_at_abnormal_end(const std::string& path) {
    static bool installed = false;
    if (!installed) {
        installed = true;
        ::SetConsoleCtrlHandler(on_console_event, TRUE);
    }
    for (int i = 0; i < guarded_slots; ++i) {
        if (guarded[i] == nullptr) {
            std::wstring wide = to_wide(path);
            auto* copy = static_cast<wchar_t*>(std::malloc((wide.size() + 1) * sizeof(wchar_t)));
            if (copy == nullptr)
                return;
            std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
            guarded[i] = copy;
            return;
        }
    }
}

void forget_at_abnormal_end(const std::string& path) {
    std::wstring wide = to_wide(path);
    for (int i = 0; i < guarded_slots; ++i) {
        const wchar_t* held = guarded[i];
        if (held != nullptr && wide == held) {
            guarded[i] = nullptr;
            std::free(const_cast<wchar_t*>(held));
            return;
        }
    }
}

void remove_files_now() {
    remove_guarded();
}

const char* find_last(const char* data, char byte, std::size_t size) {
    return fallback::find_last(data, byte, size);
}

std::vector<std::string> start(int argc, char** argv, std::string& name) {
    ::_set_invalid_parameter_handler(ignore_invalid_parameter);
    // Bytes in, bytes out, on every standard stream.
    for (int fd : {standard_input, standard_output, standard_error})
        ::_setmode(fd, _O_BINARY);
    // No dialog box for a drive without a disk: the open fails instead.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    const wchar_t* line = ::GetCommandLineW();
    if (line == nullptr) {
        name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }
    std::vector<Argument> typed = split_command_line(line);
    name = to_utf8(typed.front().text);
    std::vector<std::string> args;
    // "/?" alone asks for help; as a pattern it would name the one-letter
    // files of the drive's root.
    const bool help_asked = typed.size() == 2 && to_utf8(typed[1].text) == help_option();
    for (std::size_t i = 1; i < typed.size(); ++i) {
        if (!typed[i].is_pattern() || help_asked) {
            args.push_back(to_utf8(typed[i].text));
            continue;
        }
        for (const std::wstring& file : expand(typed[i]))
            args.push_back(to_utf8(file));
    }
    return args;
}

} // namespace seq::sys
