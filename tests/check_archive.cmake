# A release archive as a user meets it: unpacks ARCHIVE (.tar.gz, .zip or .deb) into a fresh
# folder, checks that it holds the licence, builds the outside host project against the package in
# it, and runs the host (under EMULATOR for Windows). On Linux the unpacked monitor replays its
# bundled recording from the unpacked libraries, and a C host builds with pkg-config's flags.
#   cmake -DARCHIVE=file -DWORK=dir -DSOURCE=dir -DGENERATOR=g [-DTOOLCHAIN=file]
#         [-DEMULATOR=wine] -P tests/check_archive.cmake
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

file(REMOVE_RECURSE ${WORK})
set(unpacked ${WORK}/unpacked)
file(MAKE_DIRECTORY ${unpacked})
if(ARCHIVE MATCHES "\\.deb$")
  run(dpkg-deb -x ${ARCHIVE} ${unpacked})
else()
  file(ARCHIVE_EXTRACT INPUT ${ARCHIVE} DESTINATION ${unpacked})
endif()

file(GLOB_RECURSE config ${unpacked}/*/frameinputConfig.cmake)
file(GLOB_RECURSE licence ${unpacked}/*/LICENSE.md)
file(GLOB_RECURSE header ${unpacked}/*frameinput.h)
list(FILTER header INCLUDE REGEX "/include/frameinput/frameinput\\.h$")
foreach(part config licence header)
  list(LENGTH ${part} count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${ARCHIVE} has ${count} ${part} files: '${${part}}'")
  endif()
endforeach()
get_filename_component(package_dir ${config} DIRECTORY)
# From lib/cmake/frameinput up to the archive's own prefix.
get_filename_component(prefix ${package_dir}/../../.. ABSOLUTE)

set(toolchain "")
if(TOOLCHAIN)
  set(toolchain -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_EXE_LINKER_FLAGS=-static)
endif()
# frameinput_DIR, as a cross-compiling host names a package outside its toolchain's root.
run(${CMAKE_COMMAND} -S ${SOURCE}/tests/consumer -B ${WORK}/host -G ${GENERATOR} ${toolchain}
    -Dframeinput_DIR=${package_dir})
run(${CMAKE_COMMAND} --build ${WORK}/host)
file(GLOB host ${WORK}/host/consumer_host ${WORK}/host/consumer_host.exe)
separate_arguments(emulator NATIVE_COMMAND "${EMULATOR}")
if(NOT WIN32 AND NOT TOOLCHAIN)
  # The host finds the libraries the way a user's program would after unpacking: by its path.
  get_filename_component(lib_dir ${package_dir}/../.. ABSOLUTE)
  set(ENV{LD_LIBRARY_PATH} ${lib_dir})
endif()
run(${emulator} ${host})
message(STATUS "${ARCHIVE}: host built and run: ${output}")

file(GLOB monitor ${prefix}/bin/frameinput-monitor)
if(monitor)
  # Nothing may lead the monitor to the build tree: the unpacked libraries are all it has.
  unset(ENV{LD_LIBRARY_PATH})
  file(GLOB_RECURSE recording ${prefix}/*/typing.firec)
  run(${monitor} --replay ${recording} --frames 5)
  message(STATUS "${ARCHIVE}: the monitor replays from the unpacked libraries")
endif()

file(GLOB_RECURSE pc_file ${prefix}/*frameinput-scripted.pc)
if(pc_file AND NOT TOOLCHAIN)
  run_pkg_config_host(${pc_file} ${WORK})
  message(STATUS "${ARCHIVE}: pkg-config host built and run: ${output}")
endif()
