# Runs one scripted session in a fresh working directory; any non-zero status fails the test.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(REPLACE "@WORK@" "${WORK}" ARGS "${ARGS}")
execute_process(COMMAND ${PROGRAM} script ${SCRIPT} --save-dir ${WORK} ${ARGS}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "script failed (${rc}):\n${err}")
endif()
