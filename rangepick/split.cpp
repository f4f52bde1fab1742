// The split: routing the lines of the input to the two outputs.

#include <cstdint>
#include <string>

#include "first_line.hpp"
#include "rangepick.hpp"
#include "sequence.hpp"
#include "system.hpp"

namespace rangepick {

namespace {

// How many separator lines after the start of sequence `ordinal` route like
// the sequences on both sides of them: up to the last one before the range,
// up to the last one inside it, or all of them after it.
std::int64_t separators_within(std::int64_t ordinal, Range range) {
    if (ordinal < range.start)
        return range.start - 1 - ordinal;
    if (ordinal <= range.end)
        return range.end - ordinal;
    return INT64_MAX;
}

// The separator line that comes after `skip` others, as
// seq::find_separator_line finds it, but counting the first line of the
// input too when `marked_first` tells that it is a separator line past a
// byte-order mark.
std::size_t find_separator_line(std::string_view lines, std::size_t from, std::int64_t& skip,
                                bool marked_first) {
    if (marked_first && from == 0) {
        if (skip <= 0)
            return 0;
        --skip;
        from = seq::next_line_start(lines, 0);
    }
    return seq::find_separator_line(lines, from, skip);
}

// Routes runs of lines, in order, to the two outputs, and counts the
// sequences. Only separator lines are looked at alone: those that go where
// the sequences around them go are passed over in bulk, and the bytes
// between two changes of destination go out in one piece, however many
// sequences they hold.
class Router {
  public:
    Router(Range range, seq::Writer& selected, seq::Writer& others, bool count_to_end)
        : range_(range), selected_(selected), others_(others),
          leading_(range.start == 1 ? others : selected), count_to_end_(count_to_end) {}

    void route(std::string_view lines);
    CopyCounts finish();

  private:
    bool in_range() const { return ordinal_ >= range_.start && ordinal_ <= range_.end; }
    bool start(std::string_view lines);
    bool route_to_edge(bool marked_first);
    void route_separator(std::size_t at);
    void send(std::size_t end, seq::Writer* to);
    void emit();

    Range range_;
    seq::Writer& selected_;
    seq::Writer& others_;
    // The leading blank line goes to the file that does not receive
    // sequence 1.
    seq::Writer& leading_;
    // False when the sequences after the range need not be counted.
    bool count_to_end_;
    bool first_ = true;
    std::int64_t ordinal_ = 1; // the sequence being routed
    std::int64_t count_ = 0;   // the selected sequences passed
    bool inside_ = false;      // the last bytes routed lie inside the range

    // The run being routed.
    std::string_view lines_;
    std::size_t span_ = 0; // first byte not yet written or dropped
    std::size_t pos_ = 0;  // first byte not yet routed
    seq::Writer* target_ = nullptr;
};

// The leading blank line takes the end of the input's first line, so it
// waits for it. Returns true when that line is a separator line past a
// byte-order mark.
bool Router::start(std::string_view lines) {
    first_ = false;
    std::string_view first_line = first_line_of(lines);
    leading_.put(seq::LineEnds().of(first_line));
    return is_marked_separator_line(first_line);
}

void Router::route(std::string_view lines) {
    bool marked_first = first_ && start(lines);
    lines_ = lines;
    span_ = pos_ = 0;
    target_ = nullptr;
    while (pos_ < lines_.size() && route_to_edge(marked_first)) {
    }
    emit();
}

// Routes the lines up to the next separator line at an edge of the range,
// and that line; false at the end of the run.
bool Router::route_to_edge(bool marked_first) {
    // Past the range every byte goes to the others.
    if (!count_to_end_ && ordinal_ > range_.end) {
        if (lines_.size() > pos_) {
            inside_ = false;
            send(lines_.size(), &others_);
        }
        return false;
    }
    std::int64_t skip = separators_within(ordinal_, range_);
    std::int64_t left = skip;
    std::size_t at = find_separator_line(lines_, pos_, left, marked_first);
    std::int64_t passed = skip - left;
    std::size_t run_end = at == std::string_view::npos ? lines_.size() : at;
    if (run_end > pos_) {
        inside_ = in_range();
        send(run_end, inside_ ? &selected_ : &others_);
    }
    ordinal_ += passed;
    if (inside_)
        count_ += passed;
    if (at == std::string_view::npos)
        return false;
    route_separator(at);
    return true;
}

// A separator line at an edge of the range goes with the sequence it
// closes, except the one that closes the range, which goes nowhere.
void Router::route_separator(std::size_t at) {
    std::size_t line_end = seq::next_line_start(lines_, at);
    inside_ = in_range();
    ++ordinal_;
    if (!inside_) {
        send(line_end, &others_);
        return;
    }
    ++count_;
    if (ordinal_ <= range_.end) {
        send(line_end, &selected_);
        return;
    }
    send(at, nullptr);
    pos_ = span_ = line_end;
}

// Routes the bytes up to `end` to `to`, writing out those routed elsewhere
// before them.
void Router::send(std::size_t end, seq::Writer* to) {
    if (to != target_) {
        emit();
        target_ = to;
    }
    pos_ = end;
}

void Router::emit() {
    if (target_ != nullptr && pos_ > span_)
        target_->put(lines_.substr(span_, pos_ - span_));
    span_ = pos_;
}

// The sequence still open at the end is counted when it lies inside the
// range; the empty one after the separator that closes the range is not.
CopyCounts Router::finish() {
    if (first_)
        leading_.put(seq::newline);
    if (inside_ && ordinal_ <= range_.end)
        ++count_;
    return {count_, ordinal_};
}

// The name of the output file that is the same file as the open input, or
// null when it is neither.
const char* output_named_by(int input) {
    seq::sys::FileInfo in_info;
    if (!seq::sys::describe(input, in_info))
        return nullptr;
    for (const char* name : {selected_name, others_name}) {
        seq::sys::FileInfo out_info;
        if (seq::sys::describe(std::string(name), out_info) && out_info.device == in_info.device &&
            out_info.inode == in_info.inode)
            return name;
    }
    return nullptr;
}

// Creates or empties an output file; -1 after the message.
int open_output(const char* name, seq::Messages& err) {
    int fd = seq::sys::open_output(name);
    if (fd < 0)
        err.warn(std::string("can't open file: ") + name);
    return fd;
}

bool close_output(seq::Writer& out, const char* name, seq::Messages& err) {
    if (out.close())
        return true;
    err.write_error(out.error(), name);
    return false;
}

} // namespace

CopyCounts copy_sequences(seq::LineReader& in, seq::Writer& selected, seq::Writer& others,
                          Range range, bool count_to_end) {
    Router router(range, selected, others, count_to_end);
    std::string_view lines;
    while (in.next_lines(lines))
        router.route(lines);
    return router.finish();
}

PassResult Split::start() {
    reading_.emplace(input_);
    if (PassResult opened = reading_->opened(); opened != PassResult::ok) {
        reading_.reset();
        return opened;
    }
    has_first_ = reading_->in().next_lines(first_);
    return has_first_ ? PassResult::ok : reading_->end();
}

std::optional<CopyCounts> Split::route(Range range, bool count_to_end) {
    if (!reading_ && start() != PassResult::ok)
        return std::nullopt;
    seq::Messages& err = input_.err();
    // Opening the outputs empties them: an input that is one of them would be
    // destroyed before it is read.
    if (const char* output = output_named_by(reading_->fd())) {
        err.warn(std::string("input file is output file ") + output + ", aborted");
        return std::nullopt;
    }
    int selected_fd = open_output(selected_name, err);
    if (selected_fd < 0)
        return std::nullopt;
    seq::Writer selected(selected_fd, true);
    int others_fd = open_output(others_name, err);
    if (others_fd < 0)
        return std::nullopt;
    seq::Writer others(others_fd, true);

    Router router(range, selected, others, count_to_end);
    std::string_view lines = first_;
    for (bool more = has_first_; more; more = reading_->in().next_lines(lines))
        router.route(lines);
    CopyCounts counts = router.finish();
    bool written = close_output(selected, selected_name, err);
    written = close_output(others, others_name, err) && written;
    if (reading_->end() == PassResult::failed || !written)
        return std::nullopt;
    return counts;
}

} // namespace rangepick
