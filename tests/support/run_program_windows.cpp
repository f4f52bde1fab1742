// Runs a built program on Windows: with CreateProcessW, a command line quoted
// so that the program's start-up code reads back every argument as it was
// given (wildcards included), pipes for the standard streams and an
// environment block of its own.

#include "run_program_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>

#ifndef SUITE_BIN_DIR
#error "SUITE_BIN_DIR must name the folder of the built programs"
#endif

namespace testing_support {

namespace {

std::wstring to_wide(const std::string& text) {
    if (text.empty())
        return {};
    int length =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

std::string to_utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                          length, nullptr, nullptr);
    return utf8;
}

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("run_program: " + what + ": error " +
                             std::to_string(::GetLastError()));
}

// The devices that tests name by their POSIX paths.
std::wstring system_path(const std::string& path) {
    if (path == "/dev/null")
        return L"NUL";
    return to_wide(path);
}

// One argument for the command line, quoted where needed so that the C
// runtime's rules give it back unchanged. A wildcard is quoted too: the
// program expands only what a user left unquoted.
std::wstring quote(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"*?") == std::wstring::npos)
        return arg;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// The program's name stands first and knows no backslash rule: only white
// space calls for quotes.
std::wstring quote_name(const std::wstring& name) {
    if (name.empty() || name.find_first_of(L" \t") != std::wstring::npos)
        return L"\"" + name + L"\"";
    return name;
}

bool same_name(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// This process's environment without the suite's own variables and those
// the options set (names compare without case, as on Windows), then the
// options' variables.
std::wstring environment_block(const RunOptions& options) {
    std::vector<std::wstring> removed = {L"QUIET_RANGEPICK", L"TALLYUP_LABEL",
                                         L"TALLYUP_START_NUMBER"};
    for (const auto& [name, value] : options.env)
        removed.push_back(to_wide(name));
    std::wstring block;
    wchar_t* strings = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        std::wstring_view text = entry;
        // Entries such as "=C:=C:\..." name no variable.
        std::size_t equals = text.find(L'=', 1);
        std::wstring name(text.substr(0, equals));
        if (std::none_of(removed.begin(), removed.end(),
                         [&](const std::wstring& r) { return same_name(r, name); }))
            block.append(text).push_back(L'\0');
    }
    ::FreeEnvironmentStringsW(strings);
    for (const auto& [name, value] : options.env)
        block.append(to_wide(name) + L"=" + to_wide(value)).push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

// A handle that closes itself.
struct Handle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE h) : handle(h == nullptr ? INVALID_HANDLE_VALUE : h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    void close() {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
    void reset(HANDLE h) {
        close();
        handle = h == nullptr ? INVALID_HANDLE_VALUE : h;
    }
    explicit operator bool() const { return handle != INVALID_HANDLE_VALUE; }
};

// A pipe whose `child` end the program inherits.
void make_pipe(Handle& read, Handle& write, bool child_reads) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE r, w;
    if (!::CreatePipe(&r, &w, &inherit, 0))
        fail("CreatePipe");
    read.handle = r;
    write.handle = w;
    ::SetHandleInformation(child_reads ? w : r, HANDLE_FLAG_INHERIT, 0);
}

HANDLE open_inherited(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                         disposition, flags, nullptr);
}

// Reads until the writer has gone, or until `limit` bytes have come.
void read_all(HANDLE from, std::string& into, std::size_t limit = std::string::npos) {
    char chunk[65536];
    DWORD got = 0;
    while (into.size() < limit &&
           ::ReadFile(from, chunk, static_cast<DWORD>(std::min(sizeof chunk, limit - into.size())),
                      &got, nullptr) &&
           got > 0)
        into.append(chunk, got);
}

RunResult run(const std::string& program, std::wstring command_line, const RunOptions& options,
              std::size_t output_limit);

} // namespace

std::string program_path(const std::string& name) {
    static const std::string folder =
        to_utf8(std::filesystem::absolute(to_wide(SUITE_BIN_DIR)).wstring());
    return folder + "\\" + name + ".exe";
}

RunResult run_program(const std::string& program, const RunOptions& options) {
    std::wstring command_line =
        quote_name(to_wide(options.argv0.empty() ? program : options.argv0));
    for (const std::string& arg : options.args)
        command_line += L" " + quote(to_wide(arg));
    return run(program, std::move(command_line), options, std::string::npos);
}

RunResult run_command_line(const std::string& program, const std::string& arguments,
                           const RunOptions& options, std::size_t output_limit) {
    std::wstring command_line =
        quote_name(to_wide(options.argv0.empty() ? program : options.argv0));
    command_line += L" " + to_wide(arguments);
    return run(program, std::move(command_line), options, output_limit);
}

namespace {

RunResult run(const std::string& program, std::wstring command_line, const RunOptions& options,
              std::size_t output_limit) {
    Handle in_read, in_write, out_read, out_write, err_read, err_write;
    Handle child_in, child_out;

    // A file as standard input is shared with the child, so that its offset
    // afterwards tells how far the program left it. A directory opens only
    // with the flag for it; the program's first read then fails.
    if (!options.stdin_path.empty()) {
        std::wstring path = system_path(options.stdin_path);
        DWORD attributes = ::GetFileAttributesW(path.c_str());
        bool directory =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        child_in.reset(open_inherited(path, GENERIC_READ, OPEN_EXISTING,
                                      directory ? FILE_FLAG_BACKUP_SEMANTICS : 0));
        if (!child_in)
            fail("cannot open " + options.stdin_path);
    } else if (options.close_stdin) {
        child_in.reset(open_inherited(L"NUL", GENERIC_READ, OPEN_EXISTING, 0));
    } else {
        make_pipe(in_read, in_write, true);
    }
    if (!options.stdout_path.empty()) {
        std::wstring path = system_path(options.stdout_path);
        child_out.reset(options.stdout_append
                            ? open_inherited(path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS, 0)
                            : open_inherited(path, GENERIC_WRITE, CREATE_ALWAYS, 0));
        // A device cannot be created anew; it is opened as it is.
        if (!child_out && !options.stdout_append)
            child_out.reset(open_inherited(path, GENERIC_WRITE, OPEN_EXISTING, 0));
        if (!child_out)
            fail("cannot open " + options.stdout_path);
    } else {
        make_pipe(out_read, out_write, false);
    }
    make_pipe(err_read, err_write, false);

    std::wstring environment = environment_block(options);
    std::wstring cwd = to_wide(options.cwd);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in ? child_in.handle : in_read.handle;
    startup.hStdOutput = child_out ? child_out.handle : out_write.handle;
    startup.hStdError = err_write.handle;
    PROCESS_INFORMATION process{};
    // Wine now and then fails to start a process with an internal error,
    // before the program runs at all (it found the address of a page it
    // needs taken; the toolchain file turns that cause off where it can):
    // such a start is tried again a few times. Any other failure (no such
    // program, say) ends the test.
    for (int attempt = 1;; ++attempt) {
        if (::CreateProcessW(to_wide(program).c_str(), command_line.data(), nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                             cwd.empty() ? nullptr : cwd.c_str(), &startup, &process))
            break;
        if (::GetLastError() != ERROR_INTERNAL_ERROR || attempt == 5)
            fail("cannot start " + program);
        ::Sleep(100 * attempt);
    }
    Handle process_handle(process.hProcess);
    ::CloseHandle(process.hThread);
    // Only the child holds its ends now: the pipes end when it does.
    in_read.close();
    out_write.close();
    err_write.close();
    child_out.close();

    RunResult result;
    std::thread feeder;
    if (in_write) {
        if (options.input.empty()) {
            in_write.close();
        } else {
            feeder = std::thread([&] {
                const char* data = options.input.data();
                std::size_t left = options.input.size();
                DWORD put = 0;
                while (left > 0 &&
                       ::WriteFile(in_write.handle, data,
                                   static_cast<DWORD>(std::min<std::size_t>(left, 1u << 20)), &put,
                                   nullptr)) {
                    data += put;
                    left -= put;
                }
                in_write.close();
            });
        }
    }
    std::thread errors([&] { read_all(err_read.handle, result.err); });
    if (out_read) {
        read_all(out_read.handle, result.out, output_limit);
        out_read.close();
    }
    errors.join();
    if (feeder.joinable())
        feeder.join();

    ::WaitForSingleObject(process_handle.handle, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process_handle.handle, &code);
    result.status = static_cast<int>(code);
    if (!options.stdin_path.empty()) {
        LARGE_INTEGER at{};
        if (::SetFilePointerEx(child_in.handle, LARGE_INTEGER{}, &at, FILE_CURRENT))
            result.stdin_offset = at.QuadPart;
    }
    return result;
}

} // namespace

std::string shell_command(const std::string& name) {
    std::string quoted = "\"";
    quoted += program_path(name);
    quoted += '"';
    return quoted;
}

Need shell() {
    return {false, "Windows has no POSIX shell to run a pipeline with these programs"};
}

Need memory_limit() {
    return {false, "Windows limits a program's memory through a job object, which this harness "
                   "does not set up"};
}

Need memory_limit_while_setting_up() {
    return memory_limit();
}

Need symbolic_links() {
    return {false, "symbolic links on Windows need a privilege that a test cannot count on"};
}

Need utf8_environment() {
    return {false,
            "a program's environment on Windows is read in the ANSI code page, not in UTF-8"};
}

// Ctrl-C and the closing of the console reach a program's own handler.
Need own_signal_handling() {
    return {};
}

Need pseudo_files() {
    return {false, "Windows has no pseudo-files of /proc or /sys (Wine shows the host's as "
                   "ordinary files)"};
}

// Windows has no device that refuses every write as a full disk does. Under
// Wine the host's /dev/full is reachable: where it is, the tests use it.
const FailingOutput& failing_output() {
    static const FailingOutput output = [] {
        FailingOutput none{{false, "Windows has no device that refuses every write as a full "
                                   "disk does"},
                           "",
                           ""};
        using DosName = wchar_t*(CDECL*)(const char*);
        auto dos_name = reinterpret_cast<DosName>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
        wchar_t* name = dos_name != nullptr ? dos_name("/dev/full") : nullptr;
        if (name == nullptr)
            return none;
        std::wstring path = name;
        ::HeapFree(::GetProcessHeap(), 0, name);
        Handle device(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
        DWORD put = 0;
        if (!device || ::WriteFile(device.handle, "x", 1, &put, nullptr))
            return none;
        DWORD error = ::GetLastError();
        if (error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL)
            return none;
        return FailingOutput{{}, to_utf8(path), std::strerror(ENOSPC)};
    }();
    return output;
}

void program_alias(const std::string& name, const std::string& alias) {
    // No links: a copy of the program under the other name.
    if (!::CopyFileW(to_wide(program_path(name)).c_str(), to_wide(alias).c_str(), FALSE))
        throw std::runtime_error("cannot copy the program to " + alias);
}

TempDir::TempDir() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937 random(seed() ^ ::GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / ("suite-test-" + std::to_string(random()));
        if (::CreateDirectoryW(candidate.wstring().c_str(), nullptr)) {
            path_ = to_utf8(candidate.wstring());
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(to_wide(path_), ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    write_file(file(name), content);
}

std::string TempDir::read(const std::string& name) const {
    return read_file(file(name));
}

bool TempDir::exists(const std::string& name) const {
    return ::GetFileAttributesW(to_wide(file(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> TempDir::names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(to_wide(path_)))
        found.push_back(to_utf8(entry.path().filename().wstring()));
    std::sort(found.begin(), found.end());
    return found;
}

std::string read_file(const std::string& path) {
    Handle file(::CreateFileW(to_wide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::string content;
    read_all(file.handle, content);
    return content;
}

void write_file(const std::string& path, const std::string& content) {
    Handle file(::CreateFileW(to_wide(path).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_ALWAYS, 0, nullptr));
    const char* data = content.data();
    std::size_t left = content.size();
    DWORD put = 0;
    while (file && left > 0 &&
           ::WriteFile(file.handle, data, static_cast<DWORD>(std::min<std::size_t>(left, 1u << 20)),
                       &put, nullptr)) {
        data += put;
        left -= put;
    }
    if (!file || left > 0)
        throw std::runtime_error("cannot write " + path);
}

} // namespace testing_support
