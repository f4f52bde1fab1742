# What an installation holds beyond the programs and their manual pages, and
# the Debian package made of it.

# Windows has no links and another kind of package: cmake/Windows.cmake sets
# up all of it, and the rest of this file is for the other systems.
if(WIN32)
  include(cmake/Windows.cmake)
  return()
endif()

# callmorph removes pictures when started under a name that holds "rmpic".
if("callmorph" IN_LIST SUITE_PROGRAMS)
  file(MAKE_DIRECTORY "${SUITE_BIN_DIR}")
  file(CREATE_LINK callmorph${CMAKE_EXECUTABLE_SUFFIX}
       "${SUITE_BIN_DIR}/rmpic${CMAKE_EXECUTABLE_SUFFIX}" SYMBOLIC)
  install(FILES "${SUITE_BIN_DIR}/rmpic${CMAKE_EXECUTABLE_SUFFIX}"
          DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()

set(SUITE_COMPLETIONS_DIR "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
install(FILES completion/callmorph completion/rangepick DESTINATION "${SUITE_COMPLETIONS_DIR}")
# The second name of callmorph completes like the first.
file(CREATE_LINK callmorph "${CMAKE_BINARY_DIR}/rmpic-completion" SYMBOLIC)
install(FILES "${CMAKE_BINARY_DIR}/rmpic-completion" DESTINATION "${SUITE_COMPLETIONS_DIR}"
        RENAME rmpic)

# The licence and the README go with every installation.
set(SUITE_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/sequence-suite")
install(FILES packaging/copyright README.md DESTINATION "${SUITE_DOC_DIR}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "sequence-suite")
set(CPACK_PACKAGE_VENDOR "The sequence-suite developers")
# The project has no mail domain of its own; .invalid says so honestly.
set(CPACK_PACKAGE_CONTACT "Sequence Suite Maintainers <maintainers@sequence-suite.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "filters for square-dance sequence files")
set(CPACK_PACKAGE_DESCRIPTION
    "Eight small command-line filters for callers' choreography files: cut\n"
    "ranges of sequences (rangepick), renumber titles (tallyup), rewrite call\n"
    "text and dancer pictures (callmorph), and join, convert, detect, compare\n"
    "and clip sequence files (pagemark, chainup, probelist, twocol, tailclip).")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION "text")
# Depends is computed from the binaries, which go in stripped: the debug
# symbols are left out of the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_SUITE_SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebianFiles.cmake")
include(CPack)
