# Runs inside cpack (CPACK_PRE_BUILD_SCRIPTS) on the staged tree before it becomes the Debian
# package: Debian keeps the manual pages compressed and a change log beside the copyright
# notice, both compressed with gzip -9n (no name or time stamp inside).
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${root}/share/man/man1")
  message(FATAL_ERROR "no staged manual pages below ${root}")
endif()
find_program(GZIP gzip REQUIRED)
file(COPY "${CPACK_VELLORA_CHANGELOG}" DESTINATION "${root}/share/doc/vellora")
file(GLOB pages "${root}/share/man/man1/*.1")
foreach(file IN LISTS pages ITEMS "${root}/share/doc/vellora/changelog")
  execute_process(COMMAND ${GZIP} -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file}: ${failed}")
  endif()
endforeach()
