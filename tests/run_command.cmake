# run(COMMAND...): runs a command, stops the script with its output when it fails, and leaves
# what it printed in `output`.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# expect(<name> <0 works, 1 refused> <regex> COMMAND...): runs a command that is meant to work or
# to be refused, and reports an error (the script goes on, and fails at its end) unless it did as
# meant with output that matches the regex. CMake wraps its messages: they are compared as one
# line.
function(expect name expected pattern)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " text "${out}${err}")
  set(refused 0)
  if(NOT status EQUAL 0)
    set(refused 1)
  endif()
  if(NOT refused EQUAL expected OR NOT text MATCHES "${pattern}")
    message(SEND_ERROR "${name}: gave ${status}, wanted ${expected}, output to match "
                       "'${pattern}':\n${text}")
  else()
    message(STATUS "${name}: ok")
  endif()
endfunction()

# run_pkg_config_host(<frameinput-scripted.pc> <work folder>): builds the C host of
# tests/consumer with the flags pkg-config gives for that file, and runs it against the libraries
# beside it; leaves what it printed in `output`.
function(run_pkg_config_host pc_file work)
  find_program(PKG_CONFIG pkg-config REQUIRED)
  find_program(CC NAMES cc gcc REQUIRED)
  get_filename_component(pc_dir ${pc_file} DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} ${pc_dir})
  run(${PKG_CONFIG} --cflags --libs frameinput-scripted)
  string(STRIP "${output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(${CC} -std=c99 -Wall -Wextra -Werror ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/consumer/host.c
      ${flags} -o ${work}/c_host)
  get_filename_component(lib_dir ${pc_dir} DIRECTORY)
  set(ENV{LD_LIBRARY_PATH} ${lib_dir})
  run(${work}/c_host)
  set(output "${output}" PARENT_SCOPE)
endfunction()
