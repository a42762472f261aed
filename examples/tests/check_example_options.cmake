# Configures fresh builds as if SDL2 and GLFW were not installed (pkg-config sees every package of
# the machine but SDL2; GLFW's CMake package is turned away): by default configure goes on,
# naming the package each skipped example needs, and still builds the minimal hosts; with
# -DFRAMEINPUT_BUILD_EXAMPLES=ON it stops, naming them.
# Usage: cmake -DSOURCE=... -DWORK=... -DGENERATOR=... -P check_example_options.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/packages)
execute_process(COMMAND pkg-config --variable pc_path pkg-config OUTPUT_VARIABLE search
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE ":" ";" search "${search}")
foreach(folder IN LISTS search)
  file(GLOB packages ${folder}/*.pc)
  foreach(package IN LISTS packages)
    get_filename_component(name ${package} NAME)
    if(NOT name STREQUAL "sdl2.pc" AND NOT EXISTS ${WORK}/packages/${name})
      file(CREATE_LINK ${package} ${WORK}/packages/${name} SYMBOLIC)
    endif()
  endforeach()
endforeach()
set(ENV{PKG_CONFIG_LIBDIR} ${WORK}/packages)
set(ENV{PKG_CONFIG_PATH} "")
set(common -G ${GENERATOR} -DFRAMEINPUT_BUILD_TESTS=OFF -DFRAMEINPUT_BUILD_BENCH=OFF
    -DFRAMEINPUT_BUILD_TOOLS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_glfw3=ON)

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/auto ${common}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "SDL2 example not built: it needs SDL2 \\(Debian: libsdl2-dev\\)"
   OR NOT out MATCHES "GLFW example not built: it needs GLFW 3.3 or later \\(Debian: libglfw3-dev\\)")
  message(FATAL_ERROR "a default configure without SDL2 and GLFW should go on and name "
                      "libsdl2-dev and libglfw3-dev; it said:\n${out}\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/auto --target help
                OUTPUT_VARIABLE targets)
if(NOT targets MATCHES "frameinput_example_minimal_c" OR targets MATCHES "frameinput_example_sdl2")
  message(FATAL_ERROR "without SDL2 and GLFW the minimal hosts alone should be built:\n${targets}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/insisted ${common}
                        -DFRAMEINPUT_BUILD_EXAMPLES=ON
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "[ \n]+" " " said "${err}")
if(status EQUAL 0 OR NOT said MATCHES "libsdl2-dev" OR NOT said MATCHES "-DFRAMEINPUT_BUILD_EXAMPLES=OFF")
  message(FATAL_ERROR "-DFRAMEINPUT_BUILD_EXAMPLES=ON without SDL2 should stop naming libsdl2-dev "
                      "and -DFRAMEINPUT_BUILD_EXAMPLES=OFF; it said:\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
