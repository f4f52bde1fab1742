// The line loop that every filter keyword shares. Each line goes through
// its steps in order: the blank-line step (where "join" squeezes runs of
// empty lines and "rmpic" drops them), the character pass (designators
// remapped, capitals lowered, pictures found), the dots-line test of
// picture removal, and the exchange. Whatever is written goes out with the
// line's own end.
//
// Lines come in runs: everything the reader holds up to its last line end,
// or one last line without an end. A run is split into lines for the
// general case; a single keyword, which is all the command line ever asks
// for, gets a path that works on the whole run and writes the lines it
// leaves unchanged in one piece, each with its own end.

#include "line_loop.hpp"

#include <utility>

#include "callmorph.hpp"
#include "designators.hpp"
#include "exchange.hpp"
#include "pictures.hpp"
#include "scan.hpp"

namespace callmorph {

namespace {

// True when a dancer keyword chose one of the fifteen mappings.
bool has_dancer_mode(const Settings& settings) {
    return settings.dancer_mode >= 1 && settings.dancer_mode <= 15;
}

// The character pass over one line, in place, exactly position by position:
// picture designators are remapped, other capitals lowered when asked.
// Under picture removal the pass stops at the first designator and returns
// true.
bool character_pass(const Settings& settings, char* line, std::size_t size) {
    std::string_view text(line, size);
    for (std::size_t i = 0; i < size; ++i) {
        if (is_picture_designator(text, i)) {
            if (settings.rmpic_flag)
                return true;
            remap_designator(settings.dancer_mode, line, i);
        } else if (settings.lower_flag) {
            apply_lowering_rule(line, i);
        }
    }
    return false;
}

// The outcome of the character pass without picture removal, for a text of
// one or more lines, in `buf`; false, leaving `buf` alone, when the text
// comes out unchanged.
bool rewrite_text(const Settings& settings, std::string_view text, std::string& buf) {
    int mode = has_dancer_mode(settings) ? settings.dancer_mode : 0;
    if (!settings.lower_flag)
        return remap_designators(mode, text, buf);
    lower_text(mode, text, buf);
    return true;
}

// The size of the empty line that starts at `start` of a run of lines (the
// size of its end), or 0 when the line there is not empty. The byte at
// `start` is a newline or a CR: the line is empty when its end begins there.
std::size_t empty_line_size(std::string_view lines, std::size_t start) {
    std::size_t size = lines[start] == '\n' ? seq::newline.size() : seq::cr_newline.size();
    return start + size <= lines.size() && lines[start + size - 1] == '\n' ? size : 0;
}

// The bytes after a newline that may open an empty line: a newline, or the
// CR of a CR LF.
constexpr std::string_view empty_line_openings = {"\n\r", 2};

class LineLoop {
  public:
    explicit LineLoop(const Settings& settings) : settings_(settings) {
        rewrites_ = settings.lower_flag || has_dancer_mode(settings);
        int operations =
            (rewrites_ ? 1 : 0) + settings.join_flag + settings.rmpic_flag + settings.switchhs_flag;
        if (operations != 1)
            return;
        if (rewrites_)
            path_ = &LineLoop::rewrite_run;
        else if (settings.rmpic_flag)
            path_ = &LineLoop::remove_pictures_run;
        else if (settings.join_flag)
            path_ = &LineLoop::join_run;
        else
            path_ = &LineLoop::exchange_run;
    }

    void run_of_lines(std::string_view lines, seq::Writer& out) {
        if (lines.empty())
            return;
        (this->*path_)(Run{lines, first_line_, ends_.last()}, out);
        // Only the last line of a run can matter to what comes after it.
        first_line_ = false;
        ends_.note(lines);
    }

    void lines_one_by_one(std::string_view lines, seq::Writer& out) {
        while (!lines.empty()) {
            std::size_t next = seq::next_line_start(lines, 0);
            line(lines.substr(0, next), out);
            lines.remove_prefix(next);
        }
    }

  private:
    // One line as read, with its end or, at the end of the input, without:
    // the steps of the line loop in their order.
    void line(std::string_view raw, seq::Writer& out) {
        std::string_view text = seq::text_of(raw);
        std::string_view end = ends_.of(raw);
        ends_.note(raw);
        bool first_line = std::exchange(first_line_, false);

        // The blank-line step.
        if (is_empty_text(text, first_line)) {
            if (settings_.rmpic_flag || (prev_blank_ && settings_.join_flag))
                return;
            prev_blank_ = true;
        } else {
            prev_blank_ = false;
        }

        // The character pass.
        bool picture_line = false;
        if (settings_.rmpic_flag && rewrites_) {
            line_buf_.assign(text);
            picture_line = character_pass(settings_, line_buf_.data(), text.size());
            text = line_buf_;
        } else if (settings_.rmpic_flag) {
            picture_line = has_picture_designator(text);
        } else if (rewrites_ && rewrite_text(settings_, text, line_buf_)) {
            text = line_buf_;
        }

        // Picture removal writes the lines it keeps.
        if (settings_.rmpic_flag && !picture_line && !is_dots_line(text))
            write_line(out, text, end);

        // The exchange writes its copy of every line instead.
        if (settings_.switchhs_flag) {
            swap_buf_.assign(text);
            exchange_.apply(swap_buf_.data(), swap_buf_.size());
            write_line(out, swap_buf_, end);
        } else if (!settings_.rmpic_flag) {
            write_line(out, text, end);
        }
    }

    static void write_line(seq::Writer& out, std::string_view text, std::string_view end) {
        out.put(text);
        out.put(end);
    }

    void each_line_of_run(const Run& run, seq::Writer& out) { lines_one_by_one(run.lines, out); }

    // Dancer keywords and "lower": the pass changes bytes but drops none,
    // and leaves every line end as it is.
    void rewrite_run(const Run& run, seq::Writer& out) {
        bool rewritten = rewrite_text(settings_, run.lines, line_buf_);
        out.put(rewritten ? std::string_view(line_buf_) : run.lines);
        run.put_rest(out, run.lines.size());
    }

    void remove_pictures_run(const Run& run, seq::Writer& out) { remove_pictures(run, out); }

    void exchange_run(const Run& run, seq::Writer& out) { exchange_.run(run, out); }

    // "join": an empty line is dropped when the line before it was empty
    // too. Inside a run only the lines after a newline followed by a newline
    // or a CR can be empty; the line before the first one of a run is the
    // one remembered.
    void join_run(const Run& run, seq::Writer& out) {
        std::string_view lines = run.lines;
        std::size_t kept = 0;
        // Where the last empty line seen ends: an empty line that starts
        // there follows an empty line.
        std::size_t empty_end = prev_blank_ ? 0 : std::string_view::npos;
        auto empty_line = [&](std::size_t start, std::size_t next) {
            if (start == empty_end) {
                run.put(out, kept, start);
                kept = next;
            }
            empty_end = next;
        };
        std::size_t next = seq::next_line_start(lines, 0);
        if (is_empty_text(seq::text_of(lines.substr(0, next)), run.opens_input))
            empty_line(0, next);
        for (std::size_t at = seq::scan::next_line_opening_with(lines, 0, empty_line_openings);
             at != std::string_view::npos;
             at = seq::scan::next_line_opening_with(lines, at + 1, empty_line_openings))
            if (std::size_t size = empty_line_size(lines, at + 1))
                empty_line(at + 1, at + 1 + size);
        run.put_rest(out, kept);
        prev_blank_ = empty_end == lines.size();
    }

    const Settings& settings_;
    bool rewrites_ = false;
    void (LineLoop::*path_)(const Run&, seq::Writer&) = &LineLoop::each_line_of_run;
    bool prev_blank_ = false;
    // True until the first line of the input has been handled: a byte-order
    // mark can only stand at its start.
    bool first_line_ = true;
    seq::LineEnds ends_;
    // Reused from line to line and run to run: memory grows with the longest
    // line or run, never with the input.
    std::string line_buf_;
    std::string swap_buf_;
    Exchange exchange_;
};

int line_loop(const Settings& settings, seq::LineReader& in, seq::Writer& out, bool by_line) {
    LineLoop loop(settings);
    std::string_view lines;
    while (!out.failed() && in.next_lines(lines)) {
        if (by_line)
            loop.lines_one_by_one(lines, out);
        else
            loop.run_of_lines(lines, out);
    }
    return in.error() != 0 ? 1 : 0;
}

} // namespace

int filter_lines(const Settings& settings, seq::LineReader& in, seq::Writer& out) {
    return line_loop(settings, in, out, false);
}

int filter_lines_one_by_one(const Settings& settings, seq::LineReader& in, seq::Writer& out) {
    return line_loop(settings, in, out, true);
}

} // namespace callmorph
