# Tests that run inside a QEMU guest with real kernel input devices (run_in_guest.py, whose head
# documents the guest and its interface), for whatever test needs /dev/input or /dev/uinput,
# which this machine has not. Included by tests/CMakeLists.txt before any folder that adds one.
#
# frameinput_guest_test(NAME <name> LABEL <label> COMMAND <command> [<argument>...]
#                       [QEMU_DEVICES <device>...] [SETUP none|x11|sway] [USER <uid>[:<gid>]]
#                       [ENV <name>=<value>...] [GTEST] [TIMEOUT <seconds>])
# adds the CTest test <name>: one guest boot that runs <command> (generator expressions allowed,
# e.g. $<TARGET_FILE:...>) as <user> (default root) after <setup> (default none), with the
# variables of ENV, the xHCI controller `xhci` and the QEMU devices given (each a -device
# argument, e.g. usb-tablet,bus=xhci.0). Its result is the command's exit status. With GTEST the command is a
# GoogleTest program and the test also fails on any skipped test, except a check that is not
# applicable on its fixture. Where the machine has no qemu-system-x86_64 or no kernel image the
# test skips saying so, or fails under FRAMEINPUT_REQUIRE_COMPONENTS=1. At most two guests of a
# build tree run at a time.
find_package(Python3 COMPONENTS Interpreter QUIET)

function(frameinput_guest_test)
  cmake_parse_arguments(PARSE_ARGV 0 guest "GTEST" "NAME;LABEL;SETUP;USER;TIMEOUT"
                        "COMMAND;QEMU_DEVICES;ENV")
  if(NOT Python3_Interpreter_FOUND)
    message(STATUS "frameinput: no Python 3 (Debian: python3); ${guest_NAME} is not run")
    return()
  endif()
  foreach(required NAME LABEL COMMAND)
    if(NOT guest_${required})
      message(FATAL_ERROR "frameinput_guest_test needs ${required}")
    endif()
  endforeach()
  if(NOT guest_SETUP)
    set(guest_SETUP none)
  endif()
  if(NOT guest_USER)
    set(guest_USER 0)
  endif()
  if(NOT guest_TIMEOUT)
    set(guest_TIMEOUT 900)
  endif()
  set(arguments --slots ${PROJECT_BINARY_DIR}/guest-slots --setup ${guest_SETUP} --user
                ${guest_USER} --timeout ${guest_TIMEOUT})
  if(guest_GTEST)
    list(APPEND arguments --gtest)
  endif()
  foreach(variable IN LISTS guest_ENV)
    list(APPEND arguments --env ${variable})
  endforeach()
  foreach(device IN LISTS guest_QEMU_DEVICES)
    list(APPEND arguments --device ${device})
  endforeach()
  # The runner's own deadline comes first, so that it stops the guest and cleans up itself.
  math(EXPR ctest_timeout "${guest_TIMEOUT} + 60")
  add_test(NAME ${guest_NAME}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run_in_guest.py
                   ${arguments} -- ${guest_COMMAND})
  set_tests_properties(${guest_NAME} PROPERTIES LABELS ${guest_LABEL} SKIP_RETURN_CODE 77
                       TIMEOUT ${ctest_timeout})
endfunction()
