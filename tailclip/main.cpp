#include <string>
#include <vector>

#include "program.hpp"
#include "system.hpp"
#include "tailclip.hpp"

// The filter always reads standard input; arguments are a mistake worth a
// word, but they change nothing.
int main(int argc, char** argv) {
    seq::set_program_name("tailclip");
    std::string name;
    std::vector<std::string> args = seq::sys::start(argc, argv, name);
    seq::Writer out(seq::sys::standard_output, true);
    return seq::run_and_finish(out, [&] {
        if (!args.empty())
            seq::warn("tailclip", "arguments are ignored; reading standard input");
        return tailclip::run(seq::sys::standard_input, out);
    });
}
