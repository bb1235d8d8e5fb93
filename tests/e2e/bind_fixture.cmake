# Binds one fixture book: cmake -DTOMEBIND=... -DSOURCE=... -DOUTPUT=...
# -DVIEWER=... -P bind_fixture.cmake. The fixtures break the rules that
# tomebind warns of on purpose (names longer than the menu shows), so its
# warnings are kept back; an error ends the build with tomebind's messages.
execute_process(
  COMMAND ${TOMEBIND} ${SOURCE} -o ${OUTPUT} --viewer ${VIEWER}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tomebind ${SOURCE}:\n${output}${errors}")
endif()
