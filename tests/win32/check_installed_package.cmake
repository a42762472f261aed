# The installed package on a Windows host: installs the build into a private prefix, builds the
# outside host project against it with the same toolchain, lets the host's build put the DLL
# beside it ($<TARGET_RUNTIME_DLLS>), and runs the host (under the emulator when cross-compiling).
include(${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake)

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

# frameinput_DIR names the package directly: a cross toolchain confines searches to its own root.
set(toolchain "")
if(TOOLCHAIN)
  set(toolchain -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
# The host ships nothing but its own program and the DLL: its compiler's run time goes inside.
run(${CMAKE_COMMAND} -S ${SOURCE}/tests/consumer -B ${WORK}/consumer -G ${GENERATOR} ${toolchain}
    -Dframeinput_DIR=${prefix}/lib/cmake/frameinput)
run(${CMAKE_COMMAND} --build ${WORK}/consumer)
separate_arguments(emulator NATIVE_COMMAND "${EMULATOR}")
run(${emulator} ${WORK}/consumer/consumer_host.exe)
message(STATUS "find_package host: ${output}")
