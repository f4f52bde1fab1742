# Helpers that give every program the same shape: a library with the logic,
# a thin executable in bin/, and GoogleTest executables beside them.

# suite_program(<name> SOURCES <logic sources...>)
# Builds <name>_core from the logic sources and the program <name> from main.cpp.
function(suite_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${name}_core STATIC ${ARG_SOURCES})
  target_include_directories(${name}_core PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name}_core PUBLIC suite_common)
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_core)
  if(EMSCRIPTEN)
    target_link_libraries(${name} PRIVATE suite_node_process)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${SUITE_BIN_DIR}")
  install(TARGETS ${name} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  if(EMSCRIPTEN)
    # The script loads its WebAssembly from beside it.
    install(FILES "${SUITE_BIN_DIR}/${name}.wasm" DESTINATION "${CMAKE_INSTALL_BINDIR}")
  endif()
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${name}.1")
    install(FILES "${name}.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    set_property(GLOBAL APPEND PROPERTY SUITE_MAN_PAGES "${CMAKE_CURRENT_SOURCE_DIR}/${name}.1")
  endif()
endfunction()

# The optimisation of the tests' own code in an optimised build: for
# debugging, where the compiler has it (Emscripten's knows no -Og).
if(EMSCRIPTEN)
  set(SUITE_TEST_OPTIMISATION -O1)
else()
  set(SUITE_TEST_OPTIMISATION -Og)
endif()

# suite_test(<name> SOURCES <sources...> [LIBS <libraries...>] [PROGRAMS <programs...>])
# A GoogleTest executable; PROGRAMS are built before it, for end-to-end tests.
function(suite_test name)
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROGRAMS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} suite_test_support GTest::gtest_main)
  if(EMSCRIPTEN)
    target_link_libraries(${name} PRIVATE suite_node_process)
  endif()
  # Every test file begins with the same large headers: they are compiled
  # once per build, into a header that all the tests share.
  if(NOT TARGET suite_test_headers)
    file(WRITE "${CMAKE_BINARY_DIR}/suite_test_headers.cpp" "")
    add_library(suite_test_headers OBJECT "${CMAKE_BINARY_DIR}/suite_test_headers.cpp")
    target_link_libraries(suite_test_headers PRIVATE GTest::gtest)
    target_compile_options(suite_test_headers PRIVATE $<$<CONFIG:Release>:${SUITE_TEST_OPTIMISATION}>)
    target_precompile_headers(suite_test_headers PRIVATE <gtest/gtest.h> <string> <vector>
                              <filesystem> <cstdint>)
  endif()
  target_precompile_headers(${name} REUSE_FROM suite_test_headers)
  # The test code itself runs for seconds, but compiling it fully optimised
  # is most of a build's time: an optimised build compiles it lightly. What
  # it tests keeps the build's own optimisation.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:${SUITE_TEST_OPTIMISATION}>)
  foreach(program IN LISTS ARG_PROGRAMS)
    add_dependencies(${name} ${program})
  endforeach()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
