// What every system builds of the layer beside its own calls: the plain
// versions of the calls that some systems do faster, which need nothing but
// the layer's own reads and writes (every system has them, uses them where it
// lacks the faster call, and tests them), and the names of new files, which
// only the call that makes such a file tells apart.

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "system.hpp"

namespace seq::sys {

namespace fallback {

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

} // namespace fallback

namespace shared {

int create_unique(const std::string& prefix, const std::string& suffix, std::string& path,
                  std::uint64_t process, int (*create)(const std::string& path)) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::uint64_t state = 0;
    if (state == 0) {
        auto now =
            static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        auto ticks =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        state = ((process << 32) ^ now ^ (ticks << 20) ^ 0x9e3779b97f4a7c15u) | 1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = prefix;
        for (int i = 0; i < 6; ++i) {
            // xorshift64: enough to make a name that no other run picks.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            path += letters[state % (sizeof letters - 1)];
        }
        path += suffix;
        int fd = create(path);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace shared

} // namespace seq::sys
