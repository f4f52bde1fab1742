#include <string>
#include <unistd.h>
#include <vector>

#include "probelist.hpp"
#include "program.hpp"

int main(int argc, char** argv) {
    seq::set_program_name("probelist");
    seq::Writer out(STDOUT_FILENO, true);
    return seq::run_and_finish(out, [&] {
        std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        return probelist::run(args, out);
    });
}
