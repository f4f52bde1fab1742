# WebAssembly, with Debian's Emscripten. The programs and the tests are Node
# scripts (NAME.js beside NAME.wasm) that see the real file system; they run
# through cmake/node-launch, which starts Node and passes the invocation name
# on (see there).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Every object is built with C++ exceptions: the programs report running out
# of memory by catching std::bad_alloc, and the tests' harness throws.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../node-launch")
# The launcher's option that sets the program's invocation name; the tests
# start the programs through the same launcher.
set(SUITE_LAUNCHER_ARGV0_OPTION --argv0)
set(SUITE_LAUNCHER_EMULATES ON)
