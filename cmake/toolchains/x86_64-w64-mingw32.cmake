# Windows on x86-64, with Debian's MinGW-w64 cross compiler (POSIX threads);
# the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The programs stand alone: the C++ runtime and the threads library are
# linked in, so that an .exe runs where the compiler's DLLs are not.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The programs and the tests run under Wine through wine-run.sh: quietly,
# without address randomisation where it can, and inside a Wine session that
# it starts apart from their standard streams when none runs (see there).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
