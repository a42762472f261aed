# The Debian packages as a user meets them: checks what each holds (the libraries in the multiarch
# directory, stripped, their debug information in the -dbgsym packages under their build ids,
# pkg-config files with plain paths, documents whose links resolve), installs them all, builds a
# host with CMake's find_package and a C host with pkg-config's flags against the installed
# packages alone, runs both and the installed monitor, and removes the packages again (purged,
# whatever the outcome), leaving the machine as it was.
#   cmake "-DPACKAGES=a.deb;b.deb;..." -DWORK=dir -DSOURCE=dir -DGENERATOR=g
#         -P tests/check_debian_packages.cmake
# (run as root, or with sudo at hand for dpkg)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/archive_checks.cmake)

set(as_root)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  set(as_root sudo)
endif()

if(NOT STEP STREQUAL "installed")
  file(REMOVE_RECURSE ${WORK})
  set(names)
  foreach(deb IN LISTS PACKAGES)
    run(dpkg-deb -f ${deb} Package)
    string(STRIP "${output}" name)
    list(APPEND names ${name})
    file(MAKE_DIRECTORY ${WORK}/unpacked/${name})
    run(dpkg-deb -x ${deb} ${WORK}/unpacked/${name})
    # The test would remove a package that was there before it.
    execute_process(COMMAND dpkg-query -W -f=\${Status} ${name} OUTPUT_VARIABLE status
                    ERROR_QUIET)
    if(status MATCHES " installed$")
      message(FATAL_ERROR "${name} is installed already; remove it before this test")
    endif()
  endforeach()
  foreach(name libframeinput1 libframeinput-dev frameinput-tools libframeinput1-dbgsym)
    if(NOT name IN_LIST names)
      message(FATAL_ERROR "no ${name} among ${PACKAGES}")
    endif()
  endforeach()

  run(dpkg-architecture -qDEB_HOST_MULTIARCH)
  string(STRIP "${output}" multiarch)
  set(runtime ${WORK}/unpacked/libframeinput1)
  file(GLOB libraries ${runtime}/usr/lib/${multiarch}/libframeinput*.so.*.*.*)
  file(GLOB_RECURSE everything LIST_DIRECTORIES FALSE RELATIVE ${runtime} ${runtime}/usr/lib/*)
  list(FILTER everything EXCLUDE REGEX "^usr/lib/${multiarch}/libframeinput[^/]*\\.so\\.[0-9]+")
  if(NOT libraries OR everything)
    message(FATAL_ERROR "libframeinput1 should hold the libraries in usr/lib/${multiarch} and "
                        "nothing else there: ${libraries} ${everything}")
  endif()
  # Each library is named by its soname, and the development package links its unversioned name.
  foreach(library IN LISTS libraries)
    run(objdump -p ${library})
    string(REGEX MATCH "SONAME +([^\n]+)" soname "${output}")
    string(REGEX REPLACE "\\.so\\.[0-9]+$" ".so" link "${CMAKE_MATCH_1}")
    if(NOT EXISTS ${runtime}/usr/lib/${multiarch}/${CMAKE_MATCH_1}
       OR NOT IS_SYMLINK ${WORK}/unpacked/libframeinput-dev/usr/lib/${multiarch}/${link})
      message(FATAL_ERROR "${library}: no link by its soname '${CMAKE_MATCH_1}' or no ${link}")
    endif()
  endforeach()

  # Stripped, and each binary's debug information in a -dbgsym package under its build id.
  binaries(shipped ${WORK}/unpacked/libframeinput1 ${WORK}/unpacked/frameinput-tools)
  foreach(binary IN LISTS shipped)
    run(objdump -h ${binary})
    if(output MATCHES "\\.debug_info")
      message(FATAL_ERROR "${binary} is not stripped")
    endif()
    run(readelf -n ${binary})
    string(REGEX MATCH "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)" id "${output}")
    set(by_id usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
    file(GLOB debug ${WORK}/unpacked/*-dbgsym/${by_id})
    if(NOT id OR NOT debug)
      message(FATAL_ERROR "${binary}: no debug file for its build id '${id}'")
    endif()
  endforeach()
  list(LENGTH shipped count)
  message(STATUS "${count} binaries stripped, their debug information in the -dbgsym packages")

  file(GLOB pc_files ${WORK}/unpacked/libframeinput-dev/usr/lib/${multiarch}/pkgconfig/*.pc)
  foreach(pc_file IN LISTS pc_files)
    file(READ ${pc_file} text)
    if(text MATCHES "/\\.\\./|pcfiledir" OR NOT text MATCHES "^prefix=/usr\n")
      message(FATAL_ERROR "${pc_file} does not name /usr as its prefix:\n${text}")
    endif()
  endforeach()
  check_document_links(${WORK}/unpacked/libframeinput-dev/usr/share/doc
                       ${WORK}/unpacked/libframeinput-dev)

  list(FILTER PACKAGES EXCLUDE REGEX "-dbgsym_")
  list(FILTER names EXCLUDE REGEX "-dbgsym$")
  run(${as_root} dpkg -i ${PACKAGES})
  message(STATUS "installed: ${names}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSTEP=installed -DWORK=${WORK} -DSOURCE=${SOURCE}
                  -DGENERATOR=${GENERATOR} -P ${CMAKE_CURRENT_LIST_FILE} RESULT_VARIABLE status)
  run(${as_root} dpkg --purge ${names})
  foreach(name IN LISTS names)
    execute_process(COMMAND dpkg-query -W -f=\${Status} ${name} OUTPUT_VARIABLE left ERROR_QUIET)
    if(left MATCHES " (installed|config-files)$")
      message(FATAL_ERROR "${name} is still there after its purge: ${left}")
    endif()
  endforeach()
  message(STATUS "purged: ${names}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed packages failed their test")
  endif()
  return()
endif()

# With the packages installed: nothing but the system's own search paths leads to them.
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{CMAKE_PREFIX_PATH})
run(${CMAKE_COMMAND} -S ${SOURCE}/tests/consumer -B ${WORK}/host -G ${GENERATOR})
run(${CMAKE_COMMAND} --build ${WORK}/host)
run(${WORK}/host/consumer_host)
message(STATUS "find_package host built and run: ${output}")

run(pkg-config --cflags --libs frameinput-scripted)
string(STRIP "${output}" flags)
# The system's directories are left out: nothing but the library remains.
if(NOT flags STREQUAL "-lframeinput-scripted")
  message(FATAL_ERROR "pkg-config gives '${flags}' for frameinput-scripted")
endif()
find_program(CC NAMES cc gcc REQUIRED)
run(${CC} -std=c99 -Wall -Wextra -Werror ${SOURCE}/tests/consumer/host.c ${flags}
    -o ${WORK}/c_host)
run(${WORK}/c_host)
message(STATUS "pkg-config host built and run: ${output}")

file(GLOB examples /usr/share/doc/libframeinput-dev/examples)
run(${CMAKE_COMMAND} -S ${examples} -B ${WORK}/examples -G ${GENERATOR})
run(${CMAKE_COMMAND} --build ${WORK}/examples)
message(STATUS "the shipped minimal examples build")

run(frameinput-monitor --replay /usr/share/frameinput/recordings/typing.firec --frames 5)
message(STATUS "the installed monitor replays its recording")
