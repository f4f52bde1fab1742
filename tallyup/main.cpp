#include <cstdlib>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "program.hpp"
#include "tallyup.hpp"

int main(int argc, char** argv) {
    seq::set_program_name("tallyup");
    seq::Writer out(STDOUT_FILENO, true, 1 << 20);
    return seq::run_and_finish(out, [&] {
        std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        tallyup::Environment env{std::getenv("TALLYUP_START_NUMBER"), std::getenv("TALLYUP_LABEL")};
        return tallyup::run(args, env, out);
    });
}
