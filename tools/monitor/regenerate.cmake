# Rewrites the bundled recording and the monitor's expected output for it, after a change to the
# scenario or to what the monitor prints.
#   -DGENERATOR=path -DMONITOR=path -DRECORDING=file -DEXPECTED_DIR=dir
execute_process(COMMAND ${GENERATOR} ${RECORDING} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${MONITOR} --replay ${RECORDING}
                OUTPUT_FILE ${EXPECTED_DIR}/typing.expected.txt COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${MONITOR} --json --frames 6 --replay ${RECORDING}
                OUTPUT_FILE ${EXPECTED_DIR}/typing.expected.json COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "rewrote ${RECORDING} and the expected output in ${EXPECTED_DIR}; review the diff")
