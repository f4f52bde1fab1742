#include <unistd.h>

#include "program.hpp"
#include "tailclip.hpp"

// The filter always reads standard input; arguments are a mistake worth a
// word, but they change nothing.
int main(int argc, char**) {
    seq::set_program_name("tailclip");
    seq::Writer out(STDOUT_FILENO, true);
    return seq::run_and_finish(out, [&] {
        if (argc > 1)
            seq::warn("tailclip", "arguments are ignored; reading standard input");
        return tailclip::run(STDIN_FILENO, out);
    });
}
