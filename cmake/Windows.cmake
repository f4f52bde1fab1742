# What a Windows installation holds beyond the programs, and the ZIP package
# made of it: callmorph's second name as a copy (no links), the manual pages
# rendered as HTML for reading without man, a short guide to the command
# prompt, the examples, the README and the licence.
#
#   bin/*.exe, bin/rmpic.exe      the programs
#   README-windows.txt            how to start them, with CR LF line ends
#   doc/index.html, doc/*.html    the manual pages, linked to each other
#   examples/                     sequence files to try them on
#   README.md, LICENSE            the suite described, the licence
#   (SUITE_WEB_PAGE)              when set, a page that runs the programs in a
#                                 web browser, beside bin/

set(SUITE_WEB_PAGE "" CACHE FILEPATH
                            "A page to install beside bin/ (the programs in a web browser), or empty")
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

if(SUITE_WEB_PAGE)
  get_filename_component(suite_web_page_name "${SUITE_WEB_PAGE}" NAME)
  install(FILES "${SUITE_WEB_PAGE}" DESTINATION .)
else()
  set(suite_web_page_name "")
endif()

# The manual pages as HTML, each linking to the others, and their index.
find_program(MANDOC mandoc)
get_property(suite_man_pages GLOBAL PROPERTY SUITE_MAN_PAGES)
if(MANDOC AND suite_man_pages)
  set(suite_html_dir "${CMAKE_BINARY_DIR}/${SUITE_WINDOWS_DOC_DIR}")
  set(suite_html_pages "${suite_html_dir}/index.html")
  foreach(page IN LISTS suite_man_pages)
    get_filename_component(page_name "${page}" NAME_WE)
    list(APPEND suite_html_pages "${suite_html_dir}/${page_name}.html")
  endforeach()
  string(REPLACE ";" "|" suite_man_page_arg "${suite_man_pages}")
  add_custom_command(
    OUTPUT ${suite_html_pages}
    COMMAND
      "${CMAKE_COMMAND}" -D "MANDOC=${MANDOC}" -D "PAGES=${suite_man_page_arg}" -D
      "OUTPUT_DIR=${suite_html_dir}" -D "VERSION=${PROJECT_VERSION}" -D
      "WEB_PAGE=${suite_web_page_name}" -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManHtml.cmake"
    DEPENDS ${suite_man_pages} "${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManHtml.cmake"
    COMMENT "Rendering the manual pages as HTML"
    VERBATIM)
  add_custom_target(html_manual_pages ALL DEPENDS ${suite_html_pages})
  install(FILES ${suite_html_pages} DESTINATION "${SUITE_WINDOWS_DOC_DIR}")
elseif(suite_man_pages)
  message(WARNING "mandoc not found: the package will lack the manual pages as HTML")
endif()

# The guide to the command prompt, with the line ends Notepad expects.
set(SUITE_README_TITLE "sequence-suite ${PROJECT_VERSION} for Windows")
string(LENGTH "${SUITE_README_TITLE}" suite_title_length)
string(REPEAT "=" ${suite_title_length} SUITE_README_RULE)
if(suite_web_page_name)
  set(SUITE_WEB_PAGE_NOTE
      "\n${suite_web_page_name}, beside bin\\, runs the same programs in a web browser:\n"
      "open it with a double-click.\n")
  string(JOIN "" SUITE_WEB_PAGE_NOTE ${SUITE_WEB_PAGE_NOTE})
else()
  set(SUITE_WEB_PAGE_NOTE "")
endif()
set(suite_readme_windows "${CMAKE_CURRENT_SOURCE_DIR}/packaging/README-windows.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${suite_readme_windows}")
file(READ "${suite_readme_windows}" suite_readme_text)
# The values are put in first: the newline style of a configured file does
# not reach the lines a value brings, which must end in CR LF too.
string(CONFIGURE "${suite_readme_text}" suite_readme_text @ONLY)
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/README-windows.txt" CONTENT "${suite_readme_text}"
     @ONLY NEWLINE_STYLE CRLF)
install(FILES "${CMAKE_BINARY_DIR}/README-windows.txt" README.md LICENSE DESTINATION .)

# The example files, which README-windows.txt walks through; not the demo,
# which needs a POSIX shell.
install(DIRECTORY examples/ DESTINATION examples PATTERN "demo.*" EXCLUDE)

# cpack -G ZIP in the build folder makes sequence-suite-<version>-win64.zip.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME "sequence-suite")
set(CPACK_PACKAGE_VENDOR "The sequence-suite developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "filters for square-dance sequence files")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_SYSTEM_NAME "win64")
include(CPack)
