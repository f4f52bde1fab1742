/*
 * Keeps the program's fixed name in one shared pointer that main sets and every suite message
 * reads, and passes file opening to the system layer.
 */
#include "io.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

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

void report_out_of_memory() {
    // A fixed buffer: the memory that ran out is not asked for again.
    static constexpr std::string_view text = ": out of memory\n";
    char line[128];
    // The name is cut so the 16-byte suffix always fits: a 120-byte name keeps 112 bytes.
    std::size_t length = std::min(std::strlen(own_name), sizeof line - text.size());
    std::memcpy(line, own_name, length);
    std::memcpy(line + length, text.data(), text.size());
    (void)sys::write(sys::standard_error, line, length + text.size());
}

} // namespace seq
