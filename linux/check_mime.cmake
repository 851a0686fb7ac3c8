# Builds a MIME database from our MIME package alone and checks that a game's
# obj/autoexec.o gets our type (ctest linux.mime_type).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/packages)
configure_file(${XML} ${WORK}/packages/zelk.xml COPYONLY)
# (Its note that the folder is not among the XDG data folders is expected.)
execute_process(COMMAND ${TOOL} ${WORK} RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "update-mime-database failed (${result}): ${errors}")
endif()
file(READ ${WORK}/globs2 globs)
if(NOT globs MATCHES "application/x-zelk-autoexec:autoexec\\.o")
  message(FATAL_ERROR "no glob for obj/autoexec.o in the database:\n${globs}")
endif()
