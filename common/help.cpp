/*
 * Answers --help and --version alike for every program: either one as the sole argument writes to
 * standard output and gives status 0, and any other command line returns nothing so the program
 * runs as usual.
 */
#include "help.hpp"

#include "system.hpp"

#ifndef SUITE_VERSION
#error "SUITE_VERSION, the suite's version, comes from the build (common/CMakeLists.txt)"
#endif

namespace seq {

std::string_view suite_version() {
    return SUITE_VERSION;
}

std::optional<int> answer_help_or_version(std::span<const std::string_view> args,
                                          std::string_view help, Streams& io) {
    if (args.size() != 1)
        return std::nullopt;
    std::string_view arg = args[0];
    std::string_view system_help = sys::help_option();
    // An empty system spelling matches nothing, so only --help is recognised where the system has
    // none.
    if (arg == "--help" || (!system_help.empty() && arg == system_help)) {
        io.out.put(help);
        return 0;
    }
    if (arg == "--version") {
        io.out.put(io.err.program());
        io.out.put(" (sequence-suite) ");
        io.out.put(suite_version());
        io.out.put('\n');
        return 0;
    }
    return std::nullopt;
}

} // namespace seq
