#include "named_input.hpp"

#include <cerrno>

#include "system.hpp"

namespace seq {

NamedInput::NamedInput(std::string_view name, LineReader& standard_input, std::size_t block,
                       std::size_t window)
    : name_(name) {
    if (names_standard_input(name)) {
        standard_ = true;
        reader_ = &standard_input;
        return;
    }
    fd_ = sys::open_input(name_);
    if (fd_ < 0) {
        open_error_ = errno;
        return;
    }
    reader_ = &file_.emplace(fd_, block, window);
}

int NamedInput::close() {
    reader_ = nullptr;
    if (fd_ < 0)
        return 0;
    // The reader goes first: it sets the file's offset on its way out.
    file_.reset();
    int error = sys::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return error;
}

} // namespace seq
