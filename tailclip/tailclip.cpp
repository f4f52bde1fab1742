#include "tailclip.hpp"

#include <cstring>

#include "help.hpp"
#include "scan.hpp"

namespace tailclip {

void Clipper::feed(std::string_view block) {
    if (held_ > 0) {
        std::size_t newline = seq::scan::next_newline(block, 0);
        if (newline == seq::scan::none) {
            hold(block);
            return;
        }
        end_held_line(block.substr(0, newline + 1));
        block.remove_prefix(newline + 1);
    }
    for (std::size_t at = 0; at < block.size();) {
        std::size_t long_line = seq::scan::next_long_line(block, at, kept_length);
        if (long_line == seq::scan::none) {
            // Every line left passes whole; the last one may go on in the
            // next block.
            std::size_t unfinished =
                block.back() == '\n' ? block.size() : at + seq::last_line_start(block.substr(at));
            out_.put(block.substr(at, unfinished - at));
            if (unfinished < block.size())
                hold(block.substr(unfinished));
            return;
        }
        out_.put(block.substr(at, long_line - at));
        std::size_t newline = seq::scan::next_newline(block, long_line);
        if (newline == seq::scan::none) {
            hold(block.substr(long_line));
            return;
        }
        out_.put(clip_line(block.substr(long_line, newline + 1 - long_line)));
        at = newline + 1;
    }
}

// Writes a line that began in an earlier block, `rest` being its bytes in
// this one, up to its newline: its last bytes come partly from the held tail
// and partly from `rest`. When only its newline is in this block, the CR of
// a CR LF is the last byte held.
void Clipper::end_held_line(std::string_view rest) {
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
    held_ = 0;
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

namespace {

constexpr std::string_view help_text =
    "Usage: tailclip\n"
    "       tailclip --help | --version\n"
    "Copies standard input to standard output; a line longer than 76 bytes\n"
    "keeps its last 76, its line end (a newline, or a CR LF) counted as one\n"
    "byte. It reads no file: any other argument is ignored.\n"
    "  --help     this text\n"
    "  --version  the version of the suite\n";

} // namespace

int run(std::span<const std::string_view> args, const seq::Environment&, seq::Streams& io) {
    if (std::optional<int> status = seq::answer_help_or_version(args, help_text, io))
        return *status;
    // The filter always reads standard input; arguments are a mistake worth a
    // word, but they change nothing.
    if (!args.empty())
        io.err.warn("arguments are ignored; reading standard input");
    // The reader hands out the input as it comes, a mapped window or a read
    // block at a time, and stops at the size a file had when reading began:
    // output appended to the input is not read again.
    Clipper clipper(io.out);
    std::string_view block;
    while (io.in.next_block(block))
        clipper.feed(block);
    if (io.in.error() != 0) {
        // What was read before the failure has been written; the unfinished
        // line is not, as it may have lost its end.
        io.err.read_error("standard input", io.in.error());
        return 1;
    }
    clipper.finish();
    return 0;
}

} // namespace tailclip
