#include <string>
#include <vector>

#include "probelist.hpp"
#include "program.hpp"
#include "system.hpp"

int main(int argc, char** argv) {
    seq::set_program_name("probelist");
    std::string name;
    std::vector<std::string> args = seq::sys::start(argc, argv, name);
    seq::Writer out(seq::sys::standard_output, true);
    return seq::run_and_finish(out, [&] { return probelist::run(args, out); });
}
