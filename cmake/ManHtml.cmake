# The manual pages as HTML, for reading without man, and index.html listing
# them. Every mention of another page of the suite as NAME(SECTION), as each
# SEE ALSO entry is one, becomes a link to that page's HTML: mandoc links only
# the cross-references of mdoc pages, and the suite's pages are man pages.
#
#   cmake -D MANDOC=mandoc -D "PAGES=a.1|b.5" -D OUTPUT_DIR=doc -D VERSION=1.0
#         [-D WEB_PAGE=page.html] -P cmake/ManHtml.cmake
#
# Beside index.html, in OUTPUT_DIR/.., stand README-windows.txt and, when
# WEB_PAGE is given, that page: the index links to both.

string(REPLACE "|" ";" pages "${PAGES}")
list(SORT pages)
file(MAKE_DIRECTORY "${OUTPUT_DIR}")

# The names a page can be mentioned by: its own, and for callmorph's page
# rmpic, the name callmorph has a second behaviour under.
set(mentions "")
foreach(page IN LISTS pages)
  get_filename_component(name "${page}" NAME_WE)
  get_filename_component(section "${page}" LAST_EXT)
  string(SUBSTRING "${section}" 1 -1 section)
  list(APPEND mentions "${name}|${section}|${name}.html")
  if(name STREQUAL "callmorph")
    list(APPEND mentions "rmpic|1|callmorph.html")
  endif()
endforeach()

function(html_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(entries_1 "")
set(entries_5 "")
set(entries_other "")
foreach(page IN LISTS pages)
  get_filename_component(name "${page}" NAME_WE)
  get_filename_component(section "${page}" LAST_EXT)
  string(SUBSTRING "${section}" 1 -1 section)
  execute_process(COMMAND "${MANDOC}" -T html "${page}" OUTPUT_VARIABLE html
                  COMMAND_ERROR_IS_FATAL ANY)
  foreach(mention IN LISTS mentions)
    string(REPLACE "|" ";" mention "${mention}")
    list(GET mention 0 other)
    list(GET mention 1 other_section)
    list(GET mention 2 target)
    set(text "<b>${other}</b>(${other_section})")
    string(REPLACE "${text}" "<a class=\"Xr\" href=\"${target}\">${text}</a>" html "${html}")
  endforeach()
  file(WRITE "${OUTPUT_DIR}/${name}.html" "${html}")

  # The index gives each page the words after the name in its NAME section,
  # as mandoc wrote them (escaped for HTML already).
  string(FIND "${html}" "id=\"NAME\"" at)
  string(SUBSTRING "${html}" ${at} -1 summary)
  string(FIND "${summary}" "<p class=\"Pp\">" at)
  math(EXPR at "${at} + 14")
  string(SUBSTRING "${summary}" ${at} -1 summary)
  string(FIND "${summary}" "</p>" at)
  string(SUBSTRING "${summary}" 0 ${at} summary)
  string(REGEX REPLACE "[ \t\n]+" " " summary "${summary}")
  string(REGEX REPLACE "^[^ ]+ - " "" summary "${summary}")
  set(entry "<dt><a href=\"${name}.html\">${name}(${section})</a></dt><dd>${summary}</dd>\n")
  if(name STREQUAL "callmorph")
    string(APPEND entry "<dt><a href=\"callmorph.html\">rmpic(1)</a></dt>"
           "<dd>callmorph under its second name: remove the pictures</dd>\n")
  endif()
  if(section STREQUAL "1" OR section STREQUAL "5")
    string(APPEND entries_${section} "${entry}")
  else()
    string(APPEND entries_other "${entry}")
  endif()
endforeach()

string(CONCAT index
       "<!DOCTYPE html>\n"
       "<html lang=\"en\">\n"
       "<head>\n"
       "  <meta charset=\"utf-8\"/>\n"
       "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\"/>\n"
       "  <title>sequence-suite ${VERSION}: manual pages</title>\n"
       "  <style>\n"
       "    body { max-width: 48em; margin: 1em auto; padding: 0 1em; }\n"
       "    dt { margin-top: 0.5em; font-weight: bold; }\n"
       "  </style>\n"
       "</head>\n"
       "<body>\n"
       "<h1>sequence-suite ${VERSION}</h1>\n"
       "<p>Eight command-line filters for square-dance callers' sequence files. "
       "How to start them on Windows: "
       "<a href=\"../README-windows.txt\">README-windows.txt</a>.</p>\n")
if(WEB_PAGE)
  html_escape("${WEB_PAGE}" web_page)
  string(APPEND index "<p>The same programs in a web browser: "
         "<a href=\"../${web_page}\">${web_page}</a>.</p>\n")
endif()
string(APPEND index "<h2>Programs</h2>\n<dl>\n${entries_1}</dl>\n")
if(entries_5)
  string(APPEND index "<h2>File formats</h2>\n<dl>\n${entries_5}</dl>\n")
endif()
if(entries_other)
  string(APPEND index "<h2>Other pages</h2>\n<dl>\n${entries_other}</dl>\n")
endif()
string(APPEND index "</body>\n</html>\n")
file(WRITE "${OUTPUT_DIR}/index.html" "${index}")
