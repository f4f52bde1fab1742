// The parts of the harness that are the same on every POSIX-like system the
// tests run on, natively or under Node: temporary folders and files, the
// shell, the system's special files, and links to the built programs.

#include "posix_like.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "launcher.hpp"
#include "run_program.hpp"

#ifndef SUITE_BIN_DIR
#error "SUITE_BIN_DIR must name the folder of the built programs"
#endif

namespace testing_support {

// Resolves the path with every link followed, so a link made by program_alias counts too, and
// compares its folder with the resolved bin folder. A path that cannot be resolved, such as a
// missing file, counts as not built here.
bool built_here(const std::string& program) {
    std::error_code error;
    auto where = std::filesystem::canonical(program, error);
    if (error)
        return false;
    // Resolved once, on the first call, and kept for every later call.
    static const auto bin = std::filesystem::weakly_canonical(SUITE_BIN_DIR);
    return where.parent_path() == bin;
}

// Each launcher word is quoted and followed by a space. A build with no launcher gets the quoted
// program path alone.
std::string shell_command(const std::string& name) {
    std::string command;
    for (const char* const* word = build::launcher; *word != nullptr; ++word)
        command += shell_quoted(*word) + " ";
    return command + shell_quoted(program_path(name));
}

Need shell() {
    if (::access("/bin/bash", X_OK) != 0)
        return {false, "no /bin/bash on this system"};
    return {};
}

Need symbolic_links() {
    return {};
}

// Under Node the environment reaches the program as UTF-8 bytes through
// common/system_node.js.
Need utf8_environment() {
    return {};
}

// /proc/self is checked only for existence.
Need pseudo_files() {
    if (::access("/proc/self", F_OK) != 0)
        return {false, "this system has no /proc"};
    return {};
}

// Checked once; when /dev/full can be written, a test writes there and expects the message for
// ENOSPC.
const FailingOutput& failing_output() {
    static const FailingOutput output = [] {
        if (::access("/dev/full", W_OK) != 0)
            return FailingOutput{{false, "no /dev/full on this system"}, "", ""};
        return FailingOutput{{}, "/dev/full", std::strerror(ENOSPC)};
    }();
    return output;
}

// The link points at the program's path in bin, so built_here resolves it back and the program
// still runs through the launcher.
void program_alias(const std::string& name, const std::string& alias) {
    if (::symlink(program_path(name).c_str(), alias.c_str()) != 0)
        throw std::runtime_error("cannot link " + alias);
}

// mkdtemp replaces the XXXXXX in the buffer, so pattern then holds the folder it created.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "suite-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// The error code keeps the destructor from throwing; whatever cannot be removed is left behind.
TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    write_file(file(name), content);
}

std::string TempDir::read(const std::string& name) const {
    return read_file(file(name));
}

bool TempDir::exists(const std::string& name) const {
    return std::filesystem::exists(file(name));
}

// Sorted, so the result does not depend on the order of the directory listing.
std::vector<std::string> TempDir::names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The stream is checked only after writing, which catches a failed open as well as a failed write.
void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace testing_support
