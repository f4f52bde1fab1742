#include "io.hpp"

#include <algorithm>
#include <cstring>

#include "system.hpp"

namespace seq {

namespace {
const char* own_name = "sequence-suite";
}

void set_program_name(const char* name) {
    own_name = name;
}

const char* program_name() {
    return own_name;
}

int open_input(const std::string& path) {
    return sys::open_input(path);
}

int open_output(const std::string& path) {
    return sys::open_output(path);
}

void print_error(std::string_view text) {
    while (!text.empty()) {
        std::ptrdiff_t n = sys::write(sys::standard_error, text.data(), text.size());
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void report_out_of_memory() {
    // A fixed buffer: the memory that ran out is not asked for again.
    static constexpr std::string_view text = ": out of memory\n";
    char line[128];
    std::size_t length = std::min(std::strlen(own_name), sizeof line - text.size());
    std::memcpy(line, own_name, length);
    std::memcpy(line + length, text.data(), text.size());
    print_error(std::string_view(line, length + text.size()));
}

void warn(std::string_view program, std::string_view message) {
    std::string line;
    line.reserve(program.size() + message.size() + 3);
    line.append(program).append(": ").append(message).push_back('\n');
    print_error(line);
}

std::string reason(int error) {
    return sys::error_text(error);
}

void report_read_error(std::string_view program, std::string_view name, int error) {
    std::string message = "read error: ";
    message.append(name).append(": ").append(reason(error));
    warn(program, message);
}

bool finish_output(std::string_view program, Writer& out) {
    if (out.close())
        return true;
    warn(program, "write error: " + reason(out.error()));
    return false;
}

} // namespace seq
