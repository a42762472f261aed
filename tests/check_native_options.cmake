# Configures fresh builds as if the xcb and Wayland development files were not installed
# (pkg-config looks in an empty folder): with a native library at its default, configure must stop
# and name its packages and the option that leaves it out; with both options OFF the rest must
# build.
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/no-packages)
set(ENV{PKG_CONFIG_LIBDIR} ${WORK}/no-packages)
set(ENV{PKG_CONFIG_PATH} "")
set(base -G ${GENERATOR} -DFRAMEINPUT_BUILD_TESTS=OFF -DFRAMEINPUT_BUILD_BENCH=OFF
    -DFRAMEINPUT_BUILD_TOOLS=OFF)
set(common ${base} -DFRAMEINPUT_WAYLAND=OFF)

foreach(given "" "-DFRAMEINPUT_X11=ON")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/default ${common} ${given}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " said "${err}")
  if(status EQUAL 0 OR NOT said MATCHES "libxcb-xinput-dev" OR NOT said MATCHES "-DFRAMEINPUT_X11=OFF")
    message(FATAL_ERROR "configure (${given}) without xcb-xinput should stop naming "
                        "libxcb-xinput-dev and -DFRAMEINPUT_X11=OFF; it said:\n${out}\n${err}")
  endif()
  file(REMOVE_RECURSE ${WORK}/default)
endforeach()

foreach(given "" "-DFRAMEINPUT_WAYLAND=ON")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/default ${base}
                          -DFRAMEINPUT_X11=OFF ${given}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " said "${err}")
  if(status EQUAL 0 OR NOT said MATCHES "libwayland-dev" OR NOT said MATCHES "wayland-protocols"
     OR NOT said MATCHES "-DFRAMEINPUT_WAYLAND=OFF")
    message(FATAL_ERROR "configure (${given}) without Wayland should stop naming libwayland-dev, "
                        "wayland-protocols and -DFRAMEINPUT_WAYLAND=OFF; it said:\n${out}\n${err}")
  endif()
  file(REMOVE_RECURSE ${WORK}/default)
endforeach()

run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/without-x11 ${common} -DFRAMEINPUT_X11=OFF)
run(${CMAKE_COMMAND} --build ${WORK}/without-x11)
if(NOT EXISTS ${WORK}/without-x11/src/libframeinput-scripted.so)
  message(FATAL_ERROR "the scripted library was not built without X11")
endif()
