# Installs the build into a private prefix, then builds and runs a host against it twice: as a
# CMake project with find_package, and as a C program with the flags that pkg-config gives (whose
# file must name that prefix). Last, the same CMake host builds the library itself through
# add_subdirectory, and installs it with its own install.
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

run(${CMAKE_COMMAND} -S ${SOURCE}/tests/consumer -B ${WORK}/consumer -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK}/consumer)
run(${WORK}/consumer/consumer_host)
message(STATUS "find_package host: ${output}")

file(GLOB_RECURSE pc_files ${prefix}/*/frameinput-scripted.pc)
list(GET pc_files 0 pc_file)
# The file names the prefix of the install step, with no way up through '..' in its paths.
file(READ ${pc_file} text)
string(FIND "${text}" "prefix=${prefix}\n" at)
if(NOT at EQUAL 0 OR text MATCHES "/\\.\\./")
  message(FATAL_ERROR "${pc_file} does not name ${prefix} as its prefix:\n${text}")
endif()
run_pkg_config_host(${pc_file} ${WORK})
message(STATUS "pkg-config host: ${output}")

run(${CMAKE_COMMAND} -S ${SOURCE}/tests/consumer -B ${WORK}/subdirectory -G ${GENERATOR}
    -DFRAMEINPUT_SOURCE=${SOURCE})
run(${CMAKE_COMMAND} --build ${WORK}/subdirectory)
run(${WORK}/subdirectory/consumer_host)
message(STATUS "add_subdirectory host: ${output}")

# The parent project's install ships the library with its host, and the package to build against.
run(${CMAKE_COMMAND} --install ${WORK}/subdirectory --prefix ${WORK}/parent)
foreach(file bin/consumer_host include/frameinput/frameinput.h)
  if(NOT EXISTS ${WORK}/parent/${file})
    message(FATAL_ERROR "the parent project's install has no ${file}")
  endif()
endforeach()
file(GLOB_RECURSE installed RELATIVE ${WORK}/parent ${WORK}/parent/*libframeinput-scripted.so.1
     ${WORK}/parent/*/frameinputConfig.cmake)
list(LENGTH installed count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "the parent project's install lacks the library or its package: ${installed}")
endif()
message(STATUS "add_subdirectory host installed with: ${installed}")
