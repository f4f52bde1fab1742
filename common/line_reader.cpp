#include "line_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "system.hpp"

namespace seq {

namespace {

constexpr std::size_t cache_line = 64;

} // namespace

LineReader::LineReader(int fd, std::size_t block, std::size_t window)
    : LineReader(fd, block, window, FileCalls{}) {}

LineReader::LineReader(int fd, std::size_t block, std::size_t window, FileCalls calls)
    : fd_(fd), block_(block == 0 ? 1 : block), window_request_(window), calls_(calls) {}

// Looks at the descriptor at the first read, not before: a program that
// never reads its standard input never touches it. A regular file with
// something left in it is mapped from where its offset stands; anything
// else (pipes, terminals, directories) is read.
void LineReader::start() {
    started_ = true;
    std::size_t window = window_request_;
    int fd = fd_;
    sys::FileInfo info;
    std::int64_t at = -1;
    if (calls_.describe(fd, info) && info.regular && (at = sys::offset(fd)) >= 0) {
        regular_ = true;
        origin_ = static_cast<std::uint64_t>(at);
        // A file that states no size may hold anything; it is read, not
        // mapped, to its end.
        end_offset_ = info.size == 0 ? unknown_size : info.size;
        if (origin_ < info.size) {
            std::size_t page = sys::page_size();
            block_ = (std::max(window, page) + page - 1) / page * page;
            mapping_ = true;
            sys::report_truncated_mappings();
            next_offset_ = origin_ / page * page;
            if (map_next_window()) {
                window_pos_ = static_cast<std::size_t>(origin_ - (next_offset_ - window_size_));
                return;
            }
            if (mapping_)
                return;
            // The system refused to map: the file is read from its offset.
            origin_ = static_cast<std::uint64_t>(at);
            read_total_ = 0;
            if (!sys::seek(fd, origin_))
                error_ = errno;
        }
    }
    if (buf_.size() == 0)
        buf_ = Buffer(block_);
}

LineReader::~LineReader() {
    if (started_ && regular_)
        (void)sys::seek(fd_, offset());
    unmap();
}

// The file offset just past the last byte handed out.
std::uint64_t LineReader::offset() const {
    if (mapping_)
        return window_ != nullptr ? next_offset_ - window_size_ + window_pos_ : next_offset_;
    return origin_ + read_total_ - (end_ - begin_);
}

void LineReader::unmap() {
    if (window_ != nullptr)
        sys::unmap(window_, window_size_);
    window_ = nullptr;
    window_size_ = 0;
    window_pos_ = 0;
}

// Gives up mapping (the system refused a window): what is left of the file,
// with a line begun in the last window, is read from here on.
void LineReader::stop_mapping() {
    mapping_ = false;
    buf_ = Buffer(std::max(block_, carry_.size() * 2));
    std::memcpy(buf_.data(), carry_.data(), carry_.size());
    begin_ = 0;
    end_ = carry_.size();
    // The line begun counts as read from where it began.
    origin_ = next_offset_ - carry_.size();
    read_total_ = carry_.size();
    carry_.clear();
    if (!sys::seek(fd_, next_offset_))
        error_ = errno;
}

// Maps the window after the current one. Returns false at the end of the
// file, or when mapping failed and the reader went back to reading.
bool LineReader::map_next_window() {
    unmap();
    sys::FileInfo info;
    if (!calls_.describe(fd_, info)) {
        error_ = errno;
        return false;
    }
    // The file is read as long as it was when reading began. One that has
    // meanwhile become too short to reach that end has lost lines the
    // output would miss: a read error.
    auto size = std::min(info.size, end_offset_);
    if (next_offset_ >= size) {
        if (next_offset_ < end_offset_)
            error_ = input_shrank;
        return false;
    }
    auto length = static_cast<std::size_t>(std::min<std::uint64_t>(block_, size - next_offset_));
    const char* window = calls_.map(fd_, next_offset_, length);
    if (window == nullptr) {
        stop_mapping();
        return false;
    }
    window_ = window;
    window_size_ = length;
    window_pos_ = 0;
    next_offset_ += length;
    return true;
}

// Hands out the next line (or, with `many`, every whole line left in the
// window) straight from the mapping; a line that runs past the window's end
// is gathered in carry_ instead.
bool LineReader::next_mapped(std::string_view& out, bool many) {
    if (carry_out_) {
        carry_.clear();
        carry_out_ = false;
    }
    for (;;) {
        const char* rest = window_ + window_pos_;
        std::size_t left = window_size_ - window_pos_;
        if (left > 0) {
            const void* nl = many && carry_.empty() ? sys::find_last(rest, '\n', left)
                                                    : std::memchr(rest, '\n', left);
            if (nl != nullptr) {
                std::size_t length =
                    static_cast<std::size_t>(static_cast<const char*>(nl) - rest) + 1;
                window_pos_ += length;
                if (carry_.empty()) {
                    out = std::string_view(rest, length);
                    return true;
                }
                carry_.append(rest, length);
                out = carry_;
                carry_out_ = true;
                return true;
            }
            carry_.append(rest, left);
            window_pos_ = window_size_;
        }
        if (!map_next_window()) {
            if (!mapping_)
                return error_ == 0 && next(out);
            if (error_ != 0 || carry_.empty())
                return false;
            out = carry_;
            carry_out_ = true;
            return true;
        }
    }
}

LineReader::LineReader(std::string_view data, std::size_t chunk)
    : memory_(data), buf_(chunk == 0 ? 1 : chunk), block_(chunk == 0 ? 1 : chunk), started_(true) {}

LineReader LineReader::from_memory(std::string_view data, std::size_t chunk) {
    return LineReader(data, chunk);
}

// Reads up to `want` bytes into buf_ at offset `at`. Returns the count, 0 at
// the end of the input; a failed read sets error_ and also returns 0.
std::size_t LineReader::refill(std::size_t at, std::size_t want) {
    if (fd_ < 0) {
        std::size_t n = std::min({want, block_, memory_.size()});
        std::memcpy(buf_.data() + at, memory_.data(), n);
        memory_.remove_prefix(n);
        return n;
    }
    if (regular_)
        want = static_cast<std::size_t>(std::min<std::uint64_t>(
            want, end_offset_ - std::min(end_offset_, origin_ + read_total_)));
    if (want == 0)
        return 0;
    std::ptrdiff_t n = sys::read(fd_, buf_.data() + at, want);
    if (n < 0) {
        error_ = errno;
        return 0;
    }
    // A regular file that ends before the size it had when reading began
    // has been cut short meanwhile, if its size has fallen too; one that
    // still states that size has stated more than it holds.
    if (n == 0 && regular_ && end_offset_ != unknown_size) {
        sys::FileInfo now;
        if (!calls_.describe(fd_, now))
            error_ = errno;
        else if (now.size < end_offset_)
            error_ = input_shrank;
    }
    read_total_ += static_cast<std::uint64_t>(n);
    return static_cast<std::size_t>(n);
}

bool LineReader::next_block(std::string_view& bytes) {
    if (!started_)
        start();
    while (mapping_) {
        if (window_pos_ < window_size_) {
            bytes = std::string_view(window_ + window_pos_, window_size_ - window_pos_);
            window_pos_ = window_size_;
            return true;
        }
        if (!map_next_window() && mapping_)
            return false;
    }
    if (begin_ == end_) {
        if (eof_ || error_ != 0)
            return false;
        begin_ = end_ = 0;
        end_ = refill(0, buf_.size());
        if (end_ == 0) {
            eof_ = true;
            return false;
        }
    }
    bytes = std::string_view(buf_.data() + begin_, end_ - begin_);
    begin_ = end_;
    return true;
}

bool LineReader::next_lines(std::string_view& lines) {
    if (!started_)
        start();
    if (mapping_)
        return next_mapped(lines, true);
    if (begin_ < end_) {
        if (const void* nl = sys::find_last(buf_.data() + begin_, '\n', end_ - begin_)) {
            std::size_t stop =
                static_cast<std::size_t>(static_cast<const char*>(nl) - buf_.data()) + 1;
            lines = std::string_view(buf_.data() + begin_, stop - begin_);
            begin_ = stop;
            return true;
        }
    }
    return next(lines);
}

bool LineReader::next(std::string_view& line) {
    if (!started_)
        start();
    if (mapping_)
        return next_mapped(line, false);
    std::size_t scanned = begin_;
    for (;;) {
        if (const void* nl = std::memchr(buf_.data() + scanned, '\n', end_ - scanned)) {
            std::size_t stop =
                static_cast<std::size_t>(static_cast<const char*>(nl) - buf_.data()) + 1;
            line = std::string_view(buf_.data() + begin_, stop - begin_);
            begin_ = stop;
            return true;
        }
        if (eof_ || error_ != 0) {
            if (begin_ == end_ || error_ != 0) {
                // A partial line before a read error is not handed out: the
                // caller reports the error instead of a truncated line.
                begin_ = end_;
                return false;
            }
            line = std::string_view(buf_.data() + begin_, end_ - begin_);
            begin_ = end_;
            return true;
        }
        // No newline in what is held: move the partial line to the front and
        // grow the buffer only when the partial line already fills it. The
        // line goes where it ends on a cache line, so that the next read
        // starts on one; it moves once, not at every read that lengthens it.
        std::size_t held = end_ - begin_;
        if (begin_ >= cache_line) {
            std::size_t front = (cache_line - held % cache_line) % cache_line;
            std::memmove(buf_.data() + front, buf_.data() + begin_, held);
            begin_ = front;
            end_ = front + held;
        }
        if (end_ == buf_.size())
            buf_.resize(buf_.size() * 2, end_);
        scanned = end_;
        std::size_t n = refill(end_, buf_.size() - end_);
        if (n == 0)
            eof_ = true;
        end_ += n;
    }
}

} // namespace seq
