// The plain versions of the system calls that some systems do faster: they
// need nothing but the layer's own reads and writes, so every system has
// them, uses them where it lacks the faster call, and tests them.

#include <algorithm>
#include <cerrno>

#include "system.hpp"

namespace seq::sys::fallback {

const char* find_last(const char* data, char byte, std::size_t size) {
    while (size > 0)
        if (data[--size] == byte)
            return data + size;
    return nullptr;
}

std::ptrdiff_t copy(int from, int to, std::size_t length, bool& write_failed) {
    write_failed = false;
    char block[64 * 1024];
    std::ptrdiff_t got = read(from, block, std::min(length, sizeof block));
    if (got <= 0)
        return got;
    for (std::size_t done = 0; done < static_cast<std::size_t>(got);) {
        std::ptrdiff_t put = write(to, block + done, static_cast<std::size_t>(got) - done);
        if (put <= 0) {
            if (put == 0)
                errno = EIO;
            write_failed = true;
            return -1;
        }
        done += static_cast<std::size_t>(put);
    }
    return got;
}

} // namespace seq::sys::fallback
