#include <string>
#include <vector>

#include "line_reader.hpp"
#include "pagemark.hpp"
#include "program.hpp"
#include "system.hpp"

// The filter always reads standard input; arguments are a mistake worth a
// word, but they change nothing.
int main(int argc, char** argv) {
    seq::set_program_name("pagemark");
    std::string name;
    std::vector<std::string> args = seq::sys::start(argc, argv, name);
    seq::Writer out(seq::sys::standard_output, true);
    return seq::run_and_finish(out, [&] {
        if (!args.empty())
            seq::warn("pagemark", "arguments are ignored; reading standard input");
        seq::LineReader in(seq::sys::standard_input);
        return pagemark::run(in, out);
    });
}
