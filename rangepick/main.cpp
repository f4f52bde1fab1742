#include <cstdlib>
#include <string>
#include <vector>

#include "program.hpp"
#include "rangepick.hpp"
#include "system.hpp"

int main(int argc, char** argv) {
    seq::set_program_name("rangepick");
    std::string name;
    std::vector<std::string> args = seq::sys::start(argc, argv, name);
    seq::Writer out(seq::sys::standard_output, true);
    return seq::run_and_finish(out, [&] {
        return rangepick::run(args, std::getenv("QUIET_RANGEPICK") != nullptr,
                              seq::sys::standard_input);
    });
}
