#pragma once
// What the harnesses of the builds on POSIX-like systems share: the native
// one (run_program.cpp) and the one of the WebAssembly build under Node
// (run_program_node.cpp). For those two only; tests include run_program.hpp.

#include <string>

#include "launcher.hpp"

namespace testing_support {

// True when the build starts its programs through a launcher (an emulator,
// Node). Known as the harness is compiled, which leaves out what a native
// build never does.
inline bool has_launcher() {
    return build::launcher[0] != nullptr;
}

// True for a program of this build, under any name that leads to it (in
// bin/, or a link made by program_alias): it runs through the build's
// launcher. Tools of the system the tests run on, such as /bin/bash, start
// as they are.
bool built_here(const std::string& program);

} // namespace testing_support
