# find_package(frameinput) as hosts write it, against the installed package: versions,
# components, a package without its native library, and programs that would link two libraries.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)
include(${REGISTRY})

# The package's components as the backend registry made them: those this build has, and the rest.
set(components)
set(built_components)
foreach(backend IN LISTS FRAMEINPUT_BACKENDS)
  list(APPEND components ${FRAMEINPUT_BACKEND_${backend}_COMPONENT})
  if(FRAMEINPUT_BACKEND_${backend}_STATE STREQUAL "built")
    list(APPEND built_components ${FRAMEINPUT_BACKEND_${backend}_COMPONENT})
  endif()
endforeach()
list(REMOVE_DUPLICATES components)

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
file(GLOB_RECURSE config ${prefix}/*/frameinputConfig.cmake)
get_filename_component(package ${config} DIRECTORY)

# The same package with its native library taken out, as a build without one installs it; beside
# the real one, since its files find the prefix from where they lie.
set(bare ${package}-bare)
file(COPY ${package}/ DESTINATION ${bare})
file(GLOB native_files ${bare}/frameinput-frameinput-targets*.cmake)
if(native_files)
  file(REMOVE ${native_files})
endif()

# A cross build's package is looked up by hosts of its own target.
set(toolchain "")
if(TOOLCHAIN)
  set(toolchain -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
# lookup(<name> <package dir> <0 works, 1 refused> <regex the output must match> [ARGS...])
# The host's list arguments are separated by '|', which survives being passed along.
function(lookup name dir expected pattern)
  expect(${name} ${expected} "${pattern}"
         ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/package_host -B ${WORK}/${name}
         -G ${GENERATOR} ${toolchain} -Dframeinput_DIR=${dir} ${ARGN})
endfunction()

lookup(scripted ${package} 0 "found scripted: TRUE.*found package: 1"
       "-DFIND=1.0|REQUIRED|COMPONENTS|scripted" -DLINK=frameinput::scripted)
lookup(newer_major ${package} 1 "version: 1\\.0\\.0"
       "-DFIND=2|REQUIRED")
lookup(newer_minor ${package} 1 "version: 1\\.0\\.0" "-DFIND=1.1|REQUIRED")
lookup(unknown_component ${package} 1 "unknown component 'keyboard'"
       "-DFIND=REQUIRED|COMPONENTS|keyboard")
lookup(optional_wayland ${package} 0 "found scripted: TRUE.*found package: 1"
       "-DFIND=COMPONENTS|scripted|OPTIONAL_COMPONENTS|wayland")
lookup(bare_default ${bare} 1 "this package has no native library \\(frameinput::frameinput\\)"
       "-DFIND=REQUIRED")
lookup(bare_scripted ${bare} 0 "found frameinput: FALSE.*found scripted: TRUE"
       "-DFIND=REQUIRED|COMPONENTS|scripted")
if("frameinput" IN_LIST built_components)
  lookup(default ${package} 0 "found frameinput: TRUE.*found package: 1"
         "-DFIND=1.0|REQUIRED" -DLINK=frameinput::frameinput)
  lookup(two_libraries ${package} 1 "FRAMEINPUT_ONE_LIBRARY_PER_PROGRAM"
         "-DFIND=REQUIRED|COMPONENTS|frameinput|scripted"
         "-DLINK=frameinput::frameinput|frameinput::scripted")
  lookup(two_libraries_through_another ${package} 1 "FRAMEINPUT_ONE_LIBRARY_PER_PROGRAM"
         "-DFIND=REQUIRED|COMPONENTS|frameinput|scripted" -DLINK=frameinput::scripted
         -DTHROUGH=frameinput::frameinput)
else()
  lookup(no_native ${package} 1 "this package has no native library" "-DFIND=REQUIRED")
endif()
# Every other component is asked for by its name: whether this build has it decides the answer.
list(REMOVE_ITEM components frameinput scripted)
foreach(component IN LISTS components)
  if(component IN_LIST built_components)
    lookup(${component} ${package} 0 "found ${component}: TRUE"
           "-DFIND=REQUIRED|COMPONENTS|scripted|${component}")
  else()
    lookup(${component} ${package} 1 "no '${component}' library \\(frameinput::${component}\\)"
           "-DFIND=REQUIRED|COMPONENTS|scripted|${component}")
  endif()
endforeach()
