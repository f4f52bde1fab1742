#pragma once
// What every program does around its own work, in one place: it runs its
// body, turns running out of memory (a line too long to hold) into one line
// on standard error and status 1 instead of an abort, and finishes standard
// output, closing it, so that a failure the system reports only at the end
// is still seen and reported as a write error.

#include <new>
#include <stdexcept>

#include "io.hpp"
#include "writer.hpp"

namespace seq {

// Writes "<program>: out of memory" to standard error without asking for
// memory itself.
void report_out_of_memory();

// Runs `body`, which returns the exit status, then finishes `out`, standard
// output: flushed and closed. Out of memory, what was written so far is
// flushed and the status is 1; a failed flush or close is a write error,
// status 1.
template <class Body> int run_and_finish(Writer& out, Body&& body) {
    int status = 1;
    try {
        status = body();
    } catch (const std::bad_alloc&) {
        out.flush();
        report_out_of_memory();
        status = 1;
    } catch (const std::length_error&) {
        out.flush();
        report_out_of_memory();
        status = 1;
    }
    if (!finish_output(program_name(), out))
        return 1;
    return status;
}

} // namespace seq
