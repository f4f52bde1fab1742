# Run by CPack once the files of a package are staged, before it is made:
# gives a Debian package what Debian's own tools would, which a plain
# installation does without. Manual pages are compressed (and rmpic's page
# becomes a link to callmorph's), and the changelog is added, compressed.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
# -n keeps the name and time out of the compressed file, so that the same
# sources give the same package.
file(GLOB pages "${root}/share/man/man*/*.[0-9]")
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(EXISTS "${root}/share/man/man1/callmorph.1.gz")
  file(CREATE_LINK callmorph.1.gz "${root}/share/man/man1/rmpic.1.gz" SYMBOLIC)
endif()

set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
execute_process(COMMAND gzip -9n -c "${CPACK_SUITE_SOURCE_DIR}/packaging/changelog"
                OUTPUT_FILE "${doc}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
