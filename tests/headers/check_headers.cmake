# Compiles one source that includes every public header with the warning flags a host may use and
# fails on any diagnostic at all, warnings included: what a host sees is the measure, not -Werror.
#   -DCOMPILER=... -DSOURCE=... -DINCLUDE=... "-DFLAGS=..."
execute_process(COMMAND ${COMPILER} ${FLAGS} -I${INCLUDE} -fsyntax-only ${SOURCE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "${COMPILER} ${FLAGS} on ${SOURCE}:\n${out}${err}")
endif()
