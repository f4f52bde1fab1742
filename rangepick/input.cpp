// The input and its readings, and the counting pass.

#include <cerrno>
#include <cstdint>

#include "first_line.hpp"
#include "rangepick.hpp"
#include "sequence.hpp"
#include "system.hpp"

namespace rangepick {

Input::~Input() {
    if (copy_ >= 0)
        seq::sys::close(copy_);
}

PassResult Input::open(int& fd, seq::LineReader*& direct) {
    fd = -1;
    direct = nullptr;
    if (copy_ >= 0) {
        if (!seq::sys::seek(copy_, 0)) {
            report_read_error(errno);
            return PassResult::failed;
        }
        fd = copy_;
        return PassResult::ok;
    }
    if (options_.standard_input != nullptr && name_ == "-") {
        if (options_.read_once) {
            direct = options_.standard_input;
            return PassResult::ok;
        }
        PassResult copied = copy_standard_input();
        fd = copy_;
        return copied;
    }
    fd = options_.calls.open_input(name_);
    if (fd < 0) {
        err_.warn("can't open file: " + name_);
        open_failed_ = true;
        return PassResult::cannot_open;
    }
    // A pass that could not open the file found another file, or none, than
    // this one finds: the passes would not agree on what they read.
    if (open_failed_) {
        seq::sys::close(fd);
        fd = -1;
        report_changed();
        return PassResult::failed;
    }
    // A regular file can be read again; a directory fails at its first read,
    // which reports it. Anything else is read once, into the copy, unless it
    // is read only once anyway.
    seq::sys::FileInfo info;
    if (options_.read_once || (seq::sys::describe(fd, info) && (info.regular || info.directory)))
        return PassResult::ok;
    PassResult copied = copy_once(fd);
    seq::sys::close(fd);
    fd = copy_;
    return copied;
}

PassResult Input::copy_failed(int error) const {
    err_.warn("can't make a temporary copy of " + name_ + ": " + seq::sys::error_text(error));
    return PassResult::failed;
}

// Makes the temporary copy: `fill` writes the input into the file it is
// given, reporting what goes wrong; the copy is then read from its start.
template <class Fill> PassResult Input::make_copy(Fill fill) {
    int copy = seq::sys::open_temporary();
    if (copy < 0)
        return copy_failed(errno);
    PassResult filled = fill(copy);
    if (filled == PassResult::ok && !seq::sys::seek(copy, 0))
        filled = copy_failed(errno);
    if (filled != PassResult::ok) {
        seq::sys::close(copy);
        return filled;
    }
    copy_ = copy;
    return PassResult::ok;
}

PassResult Input::copy_once(int fd) {
    return make_copy([&](int copy) {
        for (;;) {
            bool write_failed = false;
            std::ptrdiff_t n = seq::sys::copy(fd, copy, 1 << 20, write_failed);
            if (n == 0)
                return PassResult::ok;
            if (n < 0 && write_failed)
                return copy_failed(errno);
            if (n < 0) {
                report_read_error(errno);
                return PassResult::failed;
            }
        }
    });
}

// Standard input is read through the program's own reader, which may not
// read a descriptor at all (a test's input in memory): it is copied block by
// block, as the reader hands its bytes out, from wherever it stands.
PassResult Input::copy_standard_input() {
    return make_copy([&](int copy) {
        seq::Writer out(copy);
        std::string_view bytes;
        while (options_.standard_input->next_block(bytes))
            out.put(bytes);
        bool written = out.flush();
        if (int error = options_.standard_input->error(); error != 0) {
            report_read_error(error);
            return PassResult::failed;
        }
        if (!written)
            return copy_failed(out.error());
        return PassResult::ok;
    });
}

void Input::done(int fd) {
    if (fd != copy_)
        seq::sys::close(fd);
}

Reading::Reading(Input& input) : input_(input) {
    opened_ = input.open(fd_, in_);
    if (opened_ == PassResult::ok && in_ == nullptr)
        in_ = &reader_.emplace(fd_);
}

Reading::~Reading() {
    // The reader goes before the descriptor it reads.
    reader_.reset();
    if (opened_ == PassResult::ok && fd_ >= 0)
        input_.done(fd_);
}

PassResult Reading::end() const {
    if (in_->error() == 0)
        return PassResult::ok;
    input_.report_read_error(in_->error());
    return PassResult::failed;
}

PassResult cnv_dol_init(Input& input, std::int64_t& dol_value) {
    dol_value = 0;
    Reading reading(input);
    if (reading.opened() != PassResult::ok)
        return reading.opened();
    std::int64_t count = 1;
    bool first = true;
    std::string_view lines;
    while (reading.in().next_lines(lines)) {
        if (first && is_marked_separator_line(first_line_of(lines)))
            ++count;
        first = false;
        count += seq::count_separator_lines(lines);
    }
    if (reading.end() == PassResult::failed)
        return PassResult::failed;
    dol_value = count;
    return PassResult::ok;
}

} // namespace rangepick
