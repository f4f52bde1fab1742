# GoogleTest. A native build uses the system's package; a cross build, or a
# build with another standard library than the package's (libc++), builds it
# from the sources that the package ships, with the same compiler and flags
# as the suite.
option(SUITE_GTEST_FROM_SOURCE "Build GoogleTest from its sources" OFF)
set(SUITE_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest's sources")

if(SUITE_GTEST_FROM_SOURCE OR CMAKE_CROSSCOMPILING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory("${SUITE_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL
                   SYSTEM)
  # Its warnings are not the suite's to fix.
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  # Recent sources name their targets GTest::gtest themselves.
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
