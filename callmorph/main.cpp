#include <string>
#include <string_view>
#include <vector>

#include "callmorph.hpp"
#include "program.hpp"
#include "system.hpp"

int main(int argc, char** argv) {
    seq::set_program_name("callmorph");
    // The invocation name chooses picture removal when it holds "rmpic"; a
    // program started with an empty argument vector has none.
    std::string invocation_name;
    std::vector<std::string> args = seq::sys::start(argc, argv, invocation_name);
    seq::Writer out(seq::sys::standard_output, true);
    return seq::run_and_finish(out, [&] {
        std::vector<std::string_view> words(args.begin(), args.end());
        seq::LineReader in(seq::sys::standard_input);
        return callmorph::run(invocation_name, words, in, out);
    });
}
