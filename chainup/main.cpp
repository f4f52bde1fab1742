#include <string>
#include <vector>

#include "chainup.hpp"
#include "program.hpp"
#include "system.hpp"

// Every argument names a file, also one that begins with a minus sign.
int main(int argc, char** argv) {
    seq::set_program_name("chainup");
    std::string name;
    std::vector<std::string> args = seq::sys::start(argc, argv, name);
    seq::Writer out(seq::sys::standard_output, true);
    return seq::run_and_finish(out, [&] { return chainup::run(args, out); });
}
