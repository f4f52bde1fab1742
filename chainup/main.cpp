#include <string>
#include <unistd.h>
#include <vector>

#include "chainup.hpp"
#include "program.hpp"

// Every argument names a file, also one that begins with a minus sign.
int main(int argc, char** argv) {
    seq::set_program_name("chainup");
    seq::Writer out(STDOUT_FILENO, true);
    return seq::run_and_finish(out, [&] {
        std::vector<std::string> files(argv + (argc > 0 ? 1 : 0), argv + argc);
        return chainup::run(files, out);
    });
}
