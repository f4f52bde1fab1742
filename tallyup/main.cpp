#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "program.hpp"
#include "system.hpp"
#include "tallyup.hpp"

int main(int argc, char** argv) {
    seq::set_program_name("tallyup");
    std::string name;
    std::vector<std::string> args = seq::sys::start(argc, argv, name);
    seq::Writer out(seq::sys::standard_output, true, 1 << 20);
    return seq::run_and_finish(out, [&] {
        std::vector<std::string_view> words(args.begin(), args.end());
        tallyup::Environment env{std::getenv("TALLYUP_START_NUMBER"), std::getenv("TALLYUP_LABEL")};
        return tallyup::run(words, env, out);
    });
}
