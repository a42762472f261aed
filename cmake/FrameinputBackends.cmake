# The backend registry: every library of the project (each native backend, and the scripted one)
# is registered once, and whatever lists the libraries (their link properties, the install rules,
# the package's components, the tests) iterates over the registry instead of naming them.
#
#   frameinput_backend(<name>
#     TARGET <target>          the shared library target that makes it
#     EXPORT_NAME <name>       frameinput::<name>, in the build (an alias) and in the package
#     COMPONENT <component>    the package component that holds it (find_package COMPONENTS)
#     PKG_CONFIG <name>        its pkg-config file, <name>.pc
#     DESCRIPTION <text>       that file's Description
#     TITLE <text>             how messages name it ("the X11 library")
#     [OPTION <variable>]      its option: AUTO (the default), ON or OFF; without one the library is
#                              always built, and its target must exist before the call
#     [PLATFORM <system>]      the one CMAKE_SYSTEM_NAME it builds for
#     [DIRECTORY <folder>]     its folder, relative to the calling one: added when it is built,
#                              and it defines TARGET
#     [LABEL <label>]          the CTest label of its end-to-end tests
#     [REQUIRES <pkg-config module> <Debian package>...])   what it is built on, in pairs
#
# An option at AUTO builds the backend where its platform is and every REQUIRES module is found,
# and otherwise says in one status line which packages would build it (nothing when it is only the
# platform that differs); ON insists and stops configure naming the packages and the OFF option;
# OFF leaves it out. A backend that is built finds its modules as one imported target,
# PkgConfig::frameinput_<name>_modules, to link.
#
# Reading the registry, from any folder once the backends are registered (src/CMakeLists.txt):
#   global property FRAMEINPUT_BACKENDS        every registered name, in the order registered
#   global property FRAMEINPUT_BACKENDS_BUILT  the names of those whose library is built
#   frameinput_backend_get(<name> <field> <variable>) any field above, by its keyword, and:
#     STATE    built, missing (AUTO without its packages), off, or unsupported (other platform)
#     MISSING  the Debian packages that would build it, where STATE is missing
#     MODULES  the REQUIRES modules; PACKAGES  their Debian packages, each named once
#
# Scripts read it from the build folder, written by frameinput_backends_write():
#   frameinput-backends.txt    one line a backend: <name> <STATE> <OPTION or -> [<MISSING>...]
#   frameinput-backends.cmake  for `cmake -P` scripts: sets FRAMEINPUT_BACKENDS and
#                              FRAMEINPUT_BACKEND_<name>_<field> for every field
include_guard(GLOBAL)

set(frameinput_backend_fields TARGET EXPORT_NAME COMPONENT PKG_CONFIG DESCRIPTION TITLE OPTION
    PLATFORM DIRECTORY LABEL MODULES PACKAGES STATE MISSING)

function(frameinput_backend_get name field variable)
  get_property(registered GLOBAL PROPERTY FRAMEINPUT_BACKENDS)
  if(NOT name IN_LIST registered)
    message(FATAL_ERROR "frameinput_backend_get: no backend '${name}' is registered")
  endif()
  if(NOT field IN_LIST frameinput_backend_fields)
    message(FATAL_ERROR "frameinput_backend_get: a backend has no field '${field}'")
  endif()
  get_property(value GLOBAL PROPERTY FRAMEINPUT_BACKEND_${name}_${field})
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# frameinput_request(<option> <variable>): reads an AUTO/ON/OFF option into <variable> as exactly
# AUTO, ON or OFF (any CMake truth value counts as ON or OFF), and stops configure on anything else.
function(frameinput_request option variable)
  string(TOUPPER "${${option}}" value)
  if(value STREQUAL "AUTO")
    set(${variable} AUTO PARENT_SCOPE)
  elseif(value MATCHES "^(1|ON|YES|TRUE|Y)$")
    set(${variable} ON PARENT_SCOPE)
  elseif(value MATCHES "^(0|OFF|NO|FALSE|N|)$")
    set(${variable} OFF PARENT_SCOPE)
  else()
    message(FATAL_ERROR "frameinput: ${option} is '${${option}}'; it takes AUTO, ON or OFF")
  endif()
endfunction()

# frameinput_backend_probe(<modules> <packages> <lacking> <missing>): sets <lacking> to the
# modules pkg-config does not find (all of them without pkg-config) and <missing> to the packages
# they come from, each once, pkg-config's own first where it is missing too. Each module is looked
# for on its own, so that only the packages that are missing are named.
function(frameinput_backend_probe modules packages lacking_variable missing_variable)
  find_package(PkgConfig QUIET)
  set(lacking)
  set(missing)
  if(NOT PkgConfig_FOUND)
    set(missing pkg-config)
  endif()
  foreach(pair IN ZIP_LISTS modules packages)
    set(found FALSE)
    if(PkgConfig_FOUND)
      pkg_check_modules(frameinput_probe_${pair_0} QUIET ${pair_0})
      set(found ${frameinput_probe_${pair_0}_FOUND})
    endif()
    if(NOT found)
      list(APPEND lacking ${pair_0})
      list(APPEND missing ${pair_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES missing)
  set(${lacking_variable} "${lacking}" PARENT_SCOPE)
  set(${missing_variable} "${missing}" PARENT_SCOPE)
endfunction()

# frameinput_backend_alone(<name> <component> <option>): stops configure when a library already
# to be built is the same component: both would be its target in the package.
function(frameinput_backend_alone name component option)
  get_property(built GLOBAL PROPERTY FRAMEINPUT_BACKENDS_BUILT)
  foreach(other IN LISTS built)
    frameinput_backend_get(${other} COMPONENT other_component)
    if(other_component STREQUAL component)
      frameinput_backend_get(${other} OPTION other_option)
      message(FATAL_ERROR "frameinput: ${other} and ${name} are both the package's "
                          "'${component}' component; configure with -D${option}=OFF or "
                          "-D${other_option}=OFF")
    endif()
  endforeach()
endfunction()

function(frameinput_backend name)
  cmake_parse_arguments(PARSE_ARGV 1 arg ""
    "TARGET;EXPORT_NAME;COMPONENT;PKG_CONFIG;DESCRIPTION;TITLE;OPTION;PLATFORM;DIRECTORY;LABEL"
    "REQUIRES")
  foreach(field TARGET EXPORT_NAME COMPONENT PKG_CONFIG DESCRIPTION TITLE)
    if(NOT arg_${field})
      message(FATAL_ERROR "frameinput_backend(${name}): ${field} is missing")
    endif()
  endforeach()
  get_property(registered GLOBAL PROPERTY FRAMEINPUT_BACKENDS)
  if(name IN_LIST registered)
    message(FATAL_ERROR "frameinput_backend(${name}): registered twice")
  endif()
  set(arg_MODULES)
  set(module_packages)
  set(pairs ${arg_REQUIRES})
  while(pairs)
    list(POP_FRONT pairs module package)
    if(NOT package)
      message(FATAL_ERROR "frameinput_backend(${name}): REQUIRES ${module} names no package")
    endif()
    list(APPEND arg_MODULES ${module})
    list(APPEND module_packages ${package})
  endwhile()
  set(arg_PACKAGES ${module_packages})
  list(REMOVE_DUPLICATES arg_PACKAGES)

  set(request ON)
  if(arg_OPTION)
    set(${arg_OPTION} AUTO CACHE STRING
        "Build ${arg_TITLE} (frameinput::${arg_EXPORT_NAME}): AUTO, ON or OFF")
    set_property(CACHE ${arg_OPTION} PROPERTY STRINGS AUTO ON OFF)
    frameinput_request(${arg_OPTION} request)
  endif()

  set(state built)
  set(missing)
  if(request STREQUAL "OFF")
    set(state off)
  elseif(arg_PLATFORM AND NOT CMAKE_SYSTEM_NAME STREQUAL arg_PLATFORM)
    set(state unsupported)
    if(request STREQUAL "ON")
      message(FATAL_ERROR "frameinput: ${arg_OPTION}=ON, but ${arg_TITLE} builds for "
                          "${arg_PLATFORM} only, not ${CMAKE_SYSTEM_NAME}; configure with "
                          "-D${arg_OPTION}=OFF")
    endif()
  elseif(arg_MODULES)
    frameinput_backend_probe("${arg_MODULES}" "${module_packages}" lacking missing)
    if(missing)
      set(state missing)
      string(REPLACE ";" ", " lacking "${lacking}")
      string(REPLACE ";" " " packages "${missing}")
      set(why "it needs ${lacking} (Debian: ${packages})")
      if(request STREQUAL "ON")
        message(FATAL_ERROR "frameinput: ${arg_OPTION}=ON, but ${arg_TITLE} cannot be built: "
                            "${why}; install them, or configure with -D${arg_OPTION}=OFF to "
                            "build without it")
      endif()
      message(STATUS "frameinput: ${arg_TITLE} not built: ${why}")
    else()
      find_package(PkgConfig QUIET)
      pkg_check_modules(frameinput_${name}_modules QUIET IMPORTED_TARGET ${arg_MODULES})
    endif()
  endif()

  if(state STREQUAL "built")
    frameinput_backend_alone(${name} ${arg_COMPONENT} "${arg_OPTION}")
  endif()

  set_property(GLOBAL APPEND PROPERTY FRAMEINPUT_BACKENDS ${name})
  foreach(field IN LISTS frameinput_backend_fields)
    set_property(GLOBAL PROPERTY FRAMEINPUT_BACKEND_${name}_${field} "${arg_${field}}")
  endforeach()
  set_property(GLOBAL PROPERTY FRAMEINPUT_BACKEND_${name}_STATE ${state})
  set_property(GLOBAL PROPERTY FRAMEINPUT_BACKEND_${name}_MISSING "${missing}")
  if(NOT state STREQUAL "built")
    return()
  endif()

  if(arg_DIRECTORY)
    add_subdirectory(${arg_DIRECTORY})
  endif()
  if(NOT TARGET ${arg_TARGET})
    message(FATAL_ERROR "frameinput_backend(${name}): no target ${arg_TARGET} was defined")
  endif()
  set_property(GLOBAL APPEND PROPERTY FRAMEINPUT_BACKENDS_BUILT ${name})
  set_target_properties(${arg_TARGET} PROPERTIES EXPORT_NAME ${arg_EXPORT_NAME})
  add_library(frameinput::${arg_EXPORT_NAME} ALIAS ${arg_TARGET})
endfunction()

# Writes what the registry decided into the build folder, for scripts (see the top of this file).
function(frameinput_backends_write)
  get_property(registered GLOBAL PROPERTY FRAMEINPUT_BACKENDS)
  set(lines "# <name> <state> <option or -> [Debian packages that would build it...]\n")
  set(script "# What frameinput's backend registry decided in this build.\n")
  string(APPEND script "set(FRAMEINPUT_BACKENDS \"${registered}\")\n")
  foreach(name IN LISTS registered)
    frameinput_backend_get(${name} STATE state)
    frameinput_backend_get(${name} OPTION option)
    frameinput_backend_get(${name} MISSING missing)
    if(NOT option)
      set(option -)
    endif()
    string(REPLACE ";" " " missing "${missing}")
    string(STRIP "${name} ${state} ${option} ${missing}" line)
    string(APPEND lines "${line}\n")
    foreach(field IN LISTS frameinput_backend_fields)
      frameinput_backend_get(${name} ${field} value)
      string(REPLACE "\\" "\\\\" value "${value}")
      string(REPLACE "\"" "\\\"" value "${value}")
      string(REPLACE "$" "\\$" value "${value}")
      string(APPEND script "set(FRAMEINPUT_BACKEND_${name}_${field} \"${value}\")\n")
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/frameinput-backends.txt CONTENT "${lines}" @ONLY)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/frameinput-backends.cmake CONTENT "${script}" @ONLY)
endfunction()
