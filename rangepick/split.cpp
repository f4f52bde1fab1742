// The split: routing the lines of the input to the two outputs.

#include <cerrno>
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
// sequences they hold. An output that is null is nowhere: what goes there
// is dropped.
class Router {
  public:
    Router(Range range, seq::Writer* selected, seq::Writer* others, bool count_to_end)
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
    seq::Writer* selected_;
    seq::Writer* others_;
    // The leading blank line goes to the file that does not receive
    // sequence 1.
    seq::Writer* leading_;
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
    if (leading_ != nullptr)
        leading_->put(seq::LineEnds().of(first_line));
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
            send(lines_.size(), others_);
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
        send(run_end, inside_ ? selected_ : others_);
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
        send(line_end, others_);
        return;
    }
    ++count_;
    if (ordinal_ <= range_.end) {
        send(line_end, selected_);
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
    if (first_ && leading_ != nullptr)
        leading_->put(seq::newline);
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

} // namespace

CopyCounts copy_sequences(seq::LineReader& in, seq::Writer& selected, seq::Writer& others,
                          Range range, bool count_to_end) {
    Router router(range, &selected, &others, count_to_end);
    std::string_view lines;
    while (in.next_lines(lines))
        router.route(lines);
    return router.finish();
}

OutputFile::~OutputFile() {
    discard();
}

// What is left of an output that was not put in place goes: a file written
// in place keeps what was written, as there is nothing else to keep.
void OutputFile::discard() {
    writer_.reset();
    if (!temporary_.empty()) {
        seq::sys::remove(temporary_);
        seq::sys::forget_at_abnormal_end(temporary_);
        temporary_.clear();
    }
}

// Makes a new file beside the output, named for it and as a temporary file:
// the output's own, or the one its old file is kept aside in.
int OutputFile::create_beside(std::string& path) {
    return calls_.create_unique(name_ + std::string(".rangepick-"), ".tmp", path);
}

void OutputFile::write_in_place(int fd) {
    in_place_ = fd;
    writer_.emplace(fd, true);
}

bool OutputFile::open() {
    const std::string name = name_;
    // A link leads to the file to write, even one that is not there yet.
    if (seq::sys::is_symbolic_link(name)) {
        int fd = seq::sys::open_existing_output(name);
        if (fd < 0 && errno == ENOENT)
            fd = seq::sys::open_output(name);
        if (fd < 0) {
            err_.warn("can't open file: " + name);
            return false;
        }
        write_in_place(fd);
        return true;
    }
    // The file that is there must be one that could be written, as it
    // would be if it were written in place.
    int old = seq::sys::open_existing_output(name);
    if (old < 0 && errno != ENOENT) {
        err_.warn("can't open file: " + name);
        return false;
    }
    seq::sys::FileInfo info;
    if (old >= 0 && (!seq::sys::describe(old, info) || !info.regular || info.links > 1)) {
        write_in_place(old);
        return true;
    }
    int fd = create_beside(temporary_);
    if (fd < 0) {
        int error = errno;
        temporary_.clear();
        // No new file can be made beside it, but the old one can be written.
        if (old >= 0 && (error == EACCES || error == EPERM)) {
            write_in_place(old);
            return true;
        }
        if (old >= 0)
            seq::sys::close(old);
        err_.warn("can't open file: " + name);
        return false;
    }
    seq::sys::remove_at_abnormal_end(temporary_);
    if (old >= 0) {
        seq::sys::keep_permissions(old, fd);
        seq::sys::close(old);
    }
    writer_.emplace(fd, true);
    return true;
}

bool OutputFile::empty_in_place() {
    seq::sys::FileInfo info;
    if (in_place_ < 0 || !seq::sys::describe(in_place_, info) || !info.regular ||
        seq::sys::truncate(in_place_))
        return true;
    err_.warn(std::string("can't open file: ") + name_);
    return false;
}

bool OutputFile::close() {
    if (writer_->close())
        return true;
    err_.write_error(writer_->error(), name_);
    return false;
}

bool OutputFile::replaceable() const {
    if (temporary_.empty() || seq::sys::replaceable(name_))
        return true;
    err_.warn(std::string("can't replace ") + name_ + ": " + seq::sys::error_text(errno));
    return false;
}

void OutputFile::cannot_replace(int error) const {
    err_.warn(std::string("can't replace ") + name_ + ": " + seq::sys::error_text(error));
}

// The file of the name goes to a name of its own beside it, made first so
// that no other file has it. Where there is no such file, nothing is kept,
// and taking back is removing the new one.
bool OutputFile::keep_old() {
    int fd = create_beside(kept_);
    if (fd < 0) {
        kept_.clear();
        cannot_replace(errno);
        return false;
    }
    seq::sys::close(fd);
    if (calls_.replace(name_, kept_)) {
        keeping_ = true;
        return true;
    }
    int error = errno;
    seq::sys::remove(kept_);
    kept_.clear();
    if (error != ENOENT) {
        cannot_replace(error);
        return false;
    }
    keeping_ = true;
    return true;
}

bool OutputFile::put_in_place(bool keep) {
    if (temporary_.empty())
        return true;
    if (keep && !keep_old())
        return false;
    if (!calls_.replace(temporary_, name_)) {
        cannot_replace(errno);
        keeping_ = false;
        put_back_old();
        return false;
    }
    seq::sys::forget_at_abnormal_end(temporary_);
    temporary_.clear();
    return true;
}

bool OutputFile::take_back() {
    if (!keeping_)
        return true;
    keeping_ = false;
    if (!kept_.empty())
        return put_back_old();
    // There was no file of the name before: the new one goes again.
    if (seq::sys::remove(name_))
        return true;
    err_.warn(std::string("can't remove ") + name_ + ": " + seq::sys::error_text(errno));
    return false;
}

bool OutputFile::put_back_old() {
    if (kept_.empty())
        return true;
    std::string kept = std::move(kept_);
    kept_.clear();
    if (calls_.replace(kept, name_))
        return true;
    // The old file is still whole, under the name it was kept by.
    err_.warn(std::string("can't put back ") + name_ + ": " + seq::sys::error_text(errno) +
              "; the old file is " + kept);
    return false;
}

void OutputFile::drop_old() {
    if (keeping_ && !kept_.empty())
        seq::sys::remove(kept_);
    keeping_ = false;
    kept_.clear();
}

Split::~Split() {
    if (spool_ >= 0)
        seq::sys::close(spool_);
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

bool Split::open_spool() {
    spool_ = seq::sys::open_temporary();
    if (spool_ >= 0)
        return true;
    input_.err().warn("can't make a temporary file: " + seq::sys::error_text(errno));
    return false;
}

std::optional<CopyCounts> Split::route(Range range, bool count_to_end, Destination destination) {
    if (!reading_ && start() != PassResult::ok)
        return std::nullopt;
    seq::Messages& err = input_.err();
    if (destination == Destination::standard_output) {
        if (!open_spool())
            return std::nullopt;
        seq::Writer spool(spool_);
        std::optional<CopyCounts> counts = route_to(range, count_to_end, &spool, nullptr);
        if (!spool.flush()) {
            err.write_error(spool.error(), "temporary file");
            return std::nullopt;
        }
        return counts;
    }
    // An input that is one of the outputs would be destroyed before it is
    // read where an output is written in place.
    if (const char* output = output_named_by(reading_->fd())) {
        err.warn(std::string("input file is output file ") + output + ", aborted");
        return std::nullopt;
    }
    selected_.emplace(selected_name, calls_, err);
    if (!selected_->open())
        return std::nullopt;
    others_.emplace(others_name, calls_, err);
    if (!others_->open())
        return std::nullopt;
    // An output written in place keeps what it held until both are open.
    if (!selected_->empty_in_place() || !others_->empty_in_place())
        return std::nullopt;
    std::optional<CopyCounts> counts =
        route_to(range, count_to_end, &selected_->out(), &others_->out());
    bool written = selected_->close();
    written = others_->close() && written;
    if (!written)
        return std::nullopt;
    return counts;
}

std::optional<CopyCounts> Split::route_to(Range range, bool count_to_end, seq::Writer* selected,
                                          seq::Writer* others) {
    Router router(range, selected, others, count_to_end);
    std::string_view lines = first_;
    for (bool more = has_first_; more; more = reading_->in().next_lines(lines))
        router.route(lines);
    CopyCounts counts = router.finish();
    if (reading_->end() == PassResult::failed)
        return std::nullopt;
    return counts;
}

bool Split::finish(seq::Writer& out) {
    if (spool_ >= 0) {
        if (!seq::sys::seek(spool_, 0)) {
            input_.err().read_error("temporary file", errno);
            return false;
        }
        seq::LineReader spooled(spool_);
        std::string_view bytes;
        while (spooled.next_block(bytes))
            out.put(bytes);
        if (spooled.error() != 0) {
            input_.err().read_error("temporary file", spooled.error());
            return false;
        }
        return true;
    }
    // Both files are put in place, or neither: one that could not be
    // replaced is found before the other is. Should the second fail even so
    // (on Windows, another program may open it in between), the first file
    // goes back to what it was: the old one is kept aside until then.
    if (!selected_->replaceable() || !others_->replaceable())
        return false;
    if (!selected_->put_in_place(others_->is_temporary()))
        return false;
    if (!others_->put_in_place()) {
        selected_->take_back();
        return false;
    }
    selected_->drop_old();
    return true;
}

} // namespace rangepick
