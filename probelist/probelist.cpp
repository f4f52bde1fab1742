#include "probelist.hpp"

#include <cerrno>
#include <unistd.h>

#include "io.hpp"
#include "line.hpp"
#include "sequence.hpp"

namespace probelist {

bool is_sequence_head(std::string_view head) {
    // A first line that does not end within the head holds text: a lone
    // newline is never longer than the head leaves room for.
    std::size_t second = seq::next_line_start(head, 0);
    if (!seq::is_lone_newline(seq::past_byte_order_mark(head.substr(0, second))))
        return false;
    // The second line may be cut short by the end of the head, but never
    // before its first four bytes.
    std::string_view date = head.substr(second, seq::next_line_start(head, second) - second);
    return seq::is_date_line(seq::text_of(date));
}

bool is_sequence_file(int fd) {
    char head[head_length];
    std::size_t got = 0;
    while (got < head_length) {
        ssize_t n = ::read(fd, head + got, head_length - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return is_sequence_head(std::string_view(head, got));
}

int run(std::span<const std::string> args, seq::Writer& out) {
    bool missing = false;
    bool listed = false;
    for (const std::string& name : args) {
        int fd = seq::open_input(name);
        if (fd < 0) {
            out.put("File ");
            out.put(name);
            out.put(" not exist\n");
            missing = true;
            continue;
        }
        bool hit = is_sequence_file(fd);
        ::close(fd);
        if (!hit)
            continue;
        if (!listed)
            out.put(heading);
        listed = true;
        out.put(name);
        out.put('\n');
    }
    if (missing)
        return 2;
    return listed ? 0 : 1;
}

} // namespace probelist
