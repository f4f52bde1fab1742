# 32-bit Linux on x86, with Debian's cross compiler. The x86-64 kernel runs
# its programs natively, through the target's own loader: unlike qemu-i386,
# which opens every file with large-file support, that shows a build that
# lacks it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path
                                  /usr/i686-linux-gnu/lib)
# The loader's option that sets the program's invocation name; the tests
# start the programs through the same launcher.
set(SUITE_LAUNCHER_ARGV0_OPTION --argv0)
set(SUITE_LAUNCHER_EMULATES OFF)
