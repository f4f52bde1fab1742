# Run by CPack once the files of a package are staged, before it is made:
# gives a Debian package what Debian's own tools would, which a plain
# installation does without. Manual pages are compressed (a page that is a
# link, as rmpic's is to callmorph's, becomes a link to the compressed page),
# and the changelog is added, compressed.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
# -n keeps the name and time out of the compressed file, so that the same
# sources give the same package.
file(GLOB pages "${root}/share/man/man*/*.[0-9]")
foreach(page IN LISTS pages)
  if(IS_SYMLINK "${page}")
    file(READ_SYMLINK "${page}" original)
    file(REMOVE "${page}")
    file(CREATE_LINK "${original}.gz" "${page}.gz" SYMBOLIC)
  else()
    execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
execute_process(COMMAND gzip -9n -c "${CPACK_SUITE_SOURCE_DIR}/packaging/changelog"
                OUTPUT_FILE "${doc}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
