#include <unistd.h>

#include "line_reader.hpp"
#include "pagemark.hpp"
#include "program.hpp"

// The filter always reads standard input; arguments are a mistake worth a
// word, but they change nothing.
int main(int argc, char**) {
    seq::set_program_name("pagemark");
    seq::Writer out(STDOUT_FILENO, true);
    return seq::run_and_finish(out, [&] {
        if (argc > 1)
            seq::warn("pagemark", "arguments are ignored; reading standard input");
        seq::LineReader in(STDIN_FILENO);
        return pagemark::run(in, out);
    });
}
