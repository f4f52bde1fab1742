// The entry of the page's module, which holds every program of the suite:
//
//   sequence-suite PROGRAM ARGS...
//
// runs PROGRAM with ARGS under the name the module was started with, just as
// the program's own main() would run it from a prompt: the same run(), the
// same seq::main around it, the same options.

#include <cstdio>
#include <string_view>

#include "callmorph.hpp"
#include "chainup.hpp"
#include "pagemark.hpp"
#include "probelist.hpp"
#include "program.hpp"
#include "rangepick.hpp"
#include "tailclip.hpp"
#include "tallyup.hpp"
#include "twocol.hpp"

namespace {

struct Entry {
    const char* name;
    seq::Program run;
    seq::MainOptions options;
};

// As each program's main.cpp starts it.
const Entry programs[] = {
    {"rangepick", rangepick::run, {}},
    {"callmorph", callmorph::run, {}},
    {"tallyup", tallyup::run, {.output_block = 1 << 20}},
    {"pagemark", pagemark::run, {}},
    {"chainup", chainup::run, {}},
    {"probelist", probelist::run, {}},
    {"twocol", twocol::run, {}},
    {"tailclip", tailclip::run, {}},
};

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        for (const Entry& entry : programs) {
            if (std::string_view(argv[1]) == entry.name) {
                // The program sees its invocation name, then its own arguments.
                argv[1] = argv[0];
                return seq::main(argc - 1, argv + 1, entry.name, entry.run, entry.options);
            }
        }
    }
    std::fputs("sequence-suite: the first argument names one of the programs: rangepick, "
               "callmorph, tallyup, pagemark, chainup, probelist, twocol, tailclip\n",
               stderr);
    return 2;
}
