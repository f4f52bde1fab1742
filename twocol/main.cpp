#include <string>
#include <vector>

#include "program.hpp"
#include "system.hpp"
#include "twocol.hpp"

int main(int argc, char** argv) {
    seq::set_program_name("twocol");
    std::string name;
    std::vector<std::string> args = seq::sys::start(argc, argv, name);
    seq::Writer out(seq::sys::standard_output, true);
    return seq::run_and_finish(out, [&] { return twocol::run(args, out); });
}
