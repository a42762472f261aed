# A release archive as a user meets it: unpacks ARCHIVE (.tar.gz or .zip) into a fresh folder and
# checks what it holds (the licence, one package, documents whose links resolve inside it, stripped
# binaries), builds outside hosts against it the way the README tells a host to, with nothing
# else, and runs them (under EMULATOR for Windows). Last, DEBUG_ARCHIVE unpacked over it must give
# every binary its debug information through its debug link.
# On Linux the unpacked monitor replays its bundled recording from the unpacked libraries, and a C
# host builds with pkg-config's flags. For Windows (SYSTEM_PROCESSOR i686 or x86_64) the hosts are
# cross-built with the toolchain file in the archive, once naming the package with frameinput_DIR
# and once adding the archive to CMAKE_FIND_ROOT_PATH, and each program and DLL may import
# nothing but system DLLs and the DLLs beside it.
#   cmake -DARCHIVE=file -DDEBUG_ARCHIVE=file -DWORK=dir -DSOURCE=dir -DGENERATOR=g
#         [-DSYSTEM_PROCESSOR=arch -DEMULATOR=wine] -P tests/check_archive.cmake
include(${CMAKE_CURRENT_LIST_DIR}/archive_checks.cmake)

file(REMOVE_RECURSE ${WORK})
set(unpacked ${WORK}/unpacked)
file(MAKE_DIRECTORY ${unpacked})
file(ARCHIVE_EXTRACT INPUT ${ARCHIVE} DESTINATION ${unpacked})

file(GLOB_RECURSE config ${unpacked}/*/frameinputConfig.cmake)
file(GLOB_RECURSE licence ${unpacked}/*/LICENSE.md)
file(GLOB_RECURSE readme ${unpacked}/*/README.md)
file(GLOB_RECURSE header ${unpacked}/*frameinput.h)
list(FILTER header INCLUDE REGEX "/include/frameinput/frameinput\\.h$")
foreach(part config licence readme header)
  list(LENGTH ${part} count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${ARCHIVE} has ${count} ${part} files: '${${part}}'")
  endif()
endforeach()
get_filename_component(package_dir ${config} DIRECTORY)
# From lib/cmake/frameinput up to the archive's own prefix.
get_filename_component(prefix ${package_dir}/../../.. ABSOLUTE)
get_filename_component(doc_dir ${readme} DIRECTORY)
check_document_links(${doc_dir} ${prefix})

set(objdump objdump)
set(toolchain)
if(SYSTEM_PROCESSOR)
  set(objdump ${SYSTEM_PROCESSOR}-w64-mingw32-objdump)
  set(toolchain_file ${prefix}/share/frameinput/toolchains/mingw-${SYSTEM_PROCESSOR}.cmake)
  if(NOT EXISTS ${toolchain_file})
    message(FATAL_ERROR "${ARCHIVE} has no toolchain file ${toolchain_file}")
  endif()
  set(toolchain -DCMAKE_TOOLCHAIN_FILE=${toolchain_file})
endif()
binaries(shipped ${prefix})
if(NOT shipped)
  message(FATAL_ERROR "${ARCHIVE} holds no binaries")
endif()
check_stripped(${objdump} ${shipped})

# The package named by frameinput_DIR, as a cross-compiling host names one outside its
# toolchain's root.
run(${CMAKE_COMMAND} -S ${SOURCE}/tests/consumer -B ${WORK}/host -G ${GENERATOR} ${toolchain}
    -Dframeinput_DIR=${package_dir})
run(${CMAKE_COMMAND} --build ${WORK}/host)
# The shipped minimal examples; a cross-compiling host finds the package through its root path.
if(SYSTEM_PROCESSOR)
  set(lookup -DCMAKE_FIND_ROOT_PATH=${prefix})
else()
  set(lookup -DCMAKE_PREFIX_PATH=${prefix})
endif()
run(${CMAKE_COMMAND} -S ${doc_dir}/examples -B ${WORK}/examples -G ${GENERATOR} ${toolchain}
    ${lookup})
run(${CMAKE_COMMAND} --build ${WORK}/examples)

separate_arguments(emulator NATIVE_COMMAND "${EMULATOR}")
if(SYSTEM_PROCESSOR)
  file(GLOB host_binaries ${WORK}/host/*.exe ${WORK}/host/*.dll ${WORK}/examples/*.exe
       ${WORK}/examples/*.dll)
  check_pe_imports(${objdump} ${shipped} ${host_binaries})
else()
  # The host finds the libraries the way a user's program would after unpacking: by its path.
  get_filename_component(lib_dir ${package_dir}/../.. ABSOLUTE)
  set(ENV{LD_LIBRARY_PATH} ${lib_dir})
endif()
file(GLOB host ${WORK}/host/consumer_host ${WORK}/host/consumer_host.exe)
run(${emulator} ${host})
message(STATUS "${ARCHIVE}: host built and run: ${output}")
if(SYSTEM_PROCESSOR)
  # The minimal hosts read the real devices until Escape: each must start, create its devices and
  # reach its frame loop, and is stopped there. The first program on the display waits some 10 s
  # for Wine to set its desktop up: each has 60 s.
  set(watch [=[
    log=$1; shift
    "$@" >"$log" 2>&1 &
    pid=$!
    for i in $(seq 600); do
        grep -q "reading keyboard and mouse" "$log" && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    kill $pid 2>/dev/null
    wait $pid
    echo "(exit status $?)" >>"$log"
    grep -q "reading keyboard and mouse" "$log"]=])
  foreach(language c cpp)
    set(log ${WORK}/minimal-${language}.log)
    execute_process(COMMAND sh -c "${watch}" sh ${log} ${emulator}
                            ${WORK}/examples/minimal-${language}.exe RESULT_VARIABLE status
                    ERROR_VARIABLE shell_notes)
    if(NOT status EQUAL 0)
      file(READ ${log} out)
      message(FATAL_ERROR "minimal-${language}.exe did not reach its frame loop:\n${out}")
    endif()
    message(STATUS "${ARCHIVE}: minimal-${language}.exe built, started and read the devices")
  endforeach()
endif()

file(GLOB monitor ${prefix}/bin/frameinput-monitor)
if(monitor)
  # Nothing may lead the monitor to the build tree: the unpacked libraries are all it has.
  unset(ENV{LD_LIBRARY_PATH})
  file(GLOB_RECURSE recording ${prefix}/*/typing.firec)
  run(${monitor} --replay ${recording} --frames 5)
  message(STATUS "${ARCHIVE}: the monitor replays from the unpacked libraries")
endif()

file(GLOB_RECURSE pc_file ${prefix}/*frameinput-scripted.pc)
if(pc_file AND NOT SYSTEM_PROCESSOR)
  run_pkg_config_host(${pc_file} ${WORK})
  message(STATUS "${ARCHIVE}: pkg-config host built and run: ${output}")
endif()

file(ARCHIVE_EXTRACT INPUT ${DEBUG_ARCHIVE} DESTINATION ${unpacked})
check_debug_links(${objdump} ${shipped})
