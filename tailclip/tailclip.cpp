#include "tailclip.hpp"

#include <cstring>

#include "io.hpp"
#include "line_reader.hpp"

namespace tailclip {

void Clipper::feed(std::string_view block) {
    while (!block.empty()) {
        const void* nl = std::memchr(block.data(), '\n', block.size());
        if (nl == nullptr) {
            hold(block);
            return;
        }
        std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nl) - block.data()) + 1;
        std::string_view rest = block.substr(0, end);
        block.remove_prefix(end);
        if (held_ == 0) {
            // Most lines are short and pass whole, whatever their end.
            out_.put(rest.size() <= kept_length ? rest : clip_line(rest));
        } else {
            // The line began in an earlier block: its last bytes come partly
            // from the held tail and partly from this block. When only its
            // newline is in this block, the CR of a CR LF is the last byte held.
            std::string_view line_end = seq::end_of(rest);
            if (rest.size() == 1) {
                const char joint[2] = {tail_[held_ - 1], '\n'};
                line_end = seq::end_of(std::string_view(joint, 2));
            }
            std::size_t keep = written_length(line_end);
            if (rest.size() >= keep) {
                out_.put(rest.substr(rest.size() - keep));
            } else {
                std::size_t from_tail = keep - rest.size();
                if (from_tail > held_)
                    from_tail = held_;
                out_.put(std::string_view(tail_ + held_ - from_tail, from_tail));
                out_.put(rest);
            }
        }
        held_ = 0;
    }
}

// Adds the bytes of an unfinished line, keeping only the last 76 of it.
void Clipper::hold(std::string_view piece) {
    if (piece.size() >= kept_length) {
        std::memcpy(tail_, piece.data() + piece.size() - kept_length, kept_length);
        held_ = kept_length;
        return;
    }
    std::size_t keep = kept_length - piece.size();
    if (held_ > keep) {
        std::memmove(tail_, tail_ + held_ - keep, keep);
        held_ = keep;
    }
    std::memcpy(tail_ + held_, piece.data(), piece.size());
    held_ += piece.size();
}

void Clipper::finish() {
    out_.put(std::string_view(tail_, held_));
    held_ = 0;
}

int filter(seq::LineReader& in, seq::Writer& out, std::string_view input_name) {
    // The shared reader hands out the input as it comes, a mapped window or a
    // read block at a time, and stops at the size a file had when reading
    // began: output appended to the input is not read again.
    Clipper clipper(out);
    std::string_view block;
    while (in.next_block(block))
        clipper.feed(block);
    if (in.error() != 0) {
        // What was read before the failure has been written; the unfinished
        // line is not, as it may have lost its end.
        seq::report_read_error("tailclip", input_name, in.error());
        return 1;
    }
    clipper.finish();
    return 0;
}

int run(std::span<const std::string_view> args, const seq::Environment&, seq::Streams& io) {
    // The filter always reads standard input; arguments are a mistake worth a
    // word, but they change nothing.
    if (!args.empty())
        io.err.warn("arguments are ignored; reading standard input");
    return filter(io.in, io.out);
}

} // namespace tailclip
