#include <string>
#include <unistd.h>
#include <vector>

#include "program.hpp"
#include "twocol.hpp"

int main(int argc, char** argv) {
    seq::set_program_name("twocol");
    seq::Writer out(STDOUT_FILENO, true);
    return seq::run_and_finish(out, [&] {
        std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        return twocol::run(args, out);
    });
}
