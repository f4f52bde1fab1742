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
# Wine without its debugging chatter on standard error, which a test reads.
# Wine places a page at a fixed address as a program starts; now and then the
# kernel's address randomisation has put something there first, and the start
# fails ("failed to map the shared user data", about once in 4,000 starts on
# a Linux x86-64 host). With randomisation off for Wine and the processes it
# starts, the layout is the same at every start, and 24,000 starts in a row
# succeeded. Where randomisation cannot be turned off, Wine runs as it is.
execute_process(COMMAND setarch x86_64 -R true RESULT_VARIABLE suite_no_randomization
                OUTPUT_QUIET ERROR_QUIET)
if(suite_no_randomization STREQUAL "0")
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all setarch x86_64 -R wine)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all wine)
endif()
