# Configures fresh builds as if no backend's development files were installed (pkg-config looks in
# an empty folder), for every registered backend built on pkg-config modules of this platform:
# at its default and at AUTO configure must go on without it and name the packages that would
# build it; at ON it must stop naming them and the option that leaves it out; a value the option
# does not take is refused. A backend of another platform is refused at ON. Last, the defaults
# must build what is left.
#   cmake -DSOURCE=dir -DWORK=dir -DGENERATOR=g -DREGISTRY=<build>/frameinput-backends.cmake
#         -P tests/check_native_options.cmake
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)
include(${REGISTRY})

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/no-packages)
set(ENV{PKG_CONFIG_LIBDIR} ${WORK}/no-packages)
set(ENV{PKG_CONFIG_PATH} "")
set(base -G ${GENERATOR} -DFRAMEINPUT_BUILD_TESTS=OFF -DFRAMEINPUT_BUILD_BENCH=OFF
    -DFRAMEINPUT_BUILD_TOOLS=OFF -DFRAMEINPUT_BUILD_EXAMPLES=OFF)

# configure(<name> <0 works, 1 refused> <regex> [ARGS...]): in a fresh folder, kept for a look at
# what it decided.
function(configure name expected pattern)
  file(REMOVE_RECURSE ${WORK}/${name})
  expect(${name} ${expected} "${pattern}"
         ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/${name} ${base} ${ARGN})
endfunction()

# left_out(<name> <backend>): the configure in <name> recorded the backend as missing its packages.
function(left_out name backend)
  file(STRINGS ${WORK}/${name}/frameinput-backends.txt line REGEX "^${backend} ")
  if(NOT line MATCHES "^${backend} missing ")
    message(SEND_ERROR "${name}: ${backend} should be left out for its packages, but the build "
                       "recorded '${line}'")
  endif()
endfunction()

set(checked)
foreach(backend IN LISTS FRAMEINPUT_BACKENDS)
  set(option ${FRAMEINPUT_BACKEND_${backend}_OPTION})
  set(title "${FRAMEINPUT_BACKEND_${backend}_TITLE}")
  if(option AND FRAMEINPUT_BACKEND_${backend}_STATE STREQUAL "unsupported")
    configure(${backend}_other_platform 1
              "${option}=ON, but ${title} builds for ${FRAMEINPUT_BACKEND_${backend}_PLATFORM} only.*-D${option}=OFF"
              -D${option}=ON)
    file(REMOVE_RECURSE ${WORK}/${backend}_other_platform)
    continue()
  endif()
  if(NOT FRAMEINPUT_BACKEND_${backend}_MODULES OR NOT option)
    continue()
  endif()
  list(APPEND checked ${backend})
  # Every package it is built on, in the order registered.
  string(REPLACE ";" " " packages "${FRAMEINPUT_BACKEND_${backend}_PACKAGES}")
  string(REPLACE "+" "\\+" packages "${packages}")

  configure(${backend}_default 0 "${title} not built: it needs .*\\(Debian: ${packages}\\)")
  left_out(${backend}_default ${backend})
  configure(${backend}_auto 0 "${title} not built: it needs .*\\(Debian: ${packages}\\)"
            -D${option}=AUTO)
  left_out(${backend}_auto ${backend})
  configure(${backend}_on 1 "${option}=ON, but ${title} cannot be built: .*${packages}.*-D${option}=OFF"
            -D${option}=ON)
  configure(${backend}_unknown_request 1 "${option} is 'maybe'; it takes AUTO, ON or OFF"
            -D${option}=maybe)
  foreach(name default auto on unknown_request)
    file(REMOVE_RECURSE ${WORK}/${backend}_${name})
  endforeach()
endforeach()
if(NOT checked)
  message(FATAL_ERROR "no registered backend of this platform is built on pkg-config modules")
endif()

# Everything at its default: the libraries that need no packages are built, the others left out.
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/defaults ${base})
run(${CMAKE_COMMAND} --build ${WORK}/defaults)
if(NOT EXISTS ${WORK}/defaults/src/libframeinput-scripted.so)
  message(FATAL_ERROR "the scripted library was not built without the backends' packages")
endif()
foreach(backend IN LISTS checked)
  left_out(defaults ${backend})
endforeach()
message(STATUS "left out without their packages, with the rest built: ${checked}")
