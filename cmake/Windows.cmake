# What a Windows installation holds beyond the programs, and the ZIP package
# made of it: callmorph's second name as a copy (no links), the manual pages
# rendered as HTML for reading without man, and the README.
#
#   bin/*.exe, bin/rmpic.exe      the programs
#   doc/*.html, README.md         what to read
#   LICENSE                       the licence

set(SUITE_WINDOWS_DOC_DIR "doc")

# callmorph removes pictures when started under a name that holds "rmpic":
# a copy of it under that name, remade whenever callmorph is.
if("callmorph" IN_LIST SUITE_PROGRAMS)
  add_custom_command(
    OUTPUT "${SUITE_BIN_DIR}/rmpic.exe"
    COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:callmorph>" "${SUITE_BIN_DIR}/rmpic.exe"
    DEPENDS callmorph
    COMMENT "Copying callmorph.exe to rmpic.exe")
  add_custom_target(rmpic ALL DEPENDS "${SUITE_BIN_DIR}/rmpic.exe")
  install(PROGRAMS "${SUITE_BIN_DIR}/rmpic.exe" DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()

# The manual pages as HTML, each linking to the others.
find_program(MANDOC mandoc)
get_property(suite_man_pages GLOBAL PROPERTY SUITE_MAN_PAGES)
if(MANDOC)
  set(suite_html_pages "")
  foreach(page IN LISTS suite_man_pages)
    get_filename_component(page_name "${page}" NAME_WE)
    set(html "${CMAKE_BINARY_DIR}/doc/${page_name}.html")
    add_custom_command(
      OUTPUT "${html}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/doc"
      COMMAND "${MANDOC}" -T html -O man=%N.html "${page}" > "${html}"
      DEPENDS "${page}"
      COMMENT "Rendering ${page_name} as HTML")
    list(APPEND suite_html_pages "${html}")
  endforeach()
  add_custom_target(html_manual_pages ALL DEPENDS ${suite_html_pages})
  install(FILES ${suite_html_pages} DESTINATION "${SUITE_WINDOWS_DOC_DIR}")
elseif(suite_man_pages)
  message(WARNING "mandoc not found: the package will lack the manual pages as HTML")
endif()
install(FILES README.md LICENSE DESTINATION .)

# cpack -G ZIP in the build folder makes sequence-suite-<version>-win64.zip.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME "sequence-suite")
set(CPACK_PACKAGE_VENDOR "The sequence-suite developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "filters for square-dance sequence files")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_SYSTEM_NAME "win64")
include(CPack)
