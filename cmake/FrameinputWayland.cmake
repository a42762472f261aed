# Wayland protocol bindings made at build time by wayland-scanner.
#
#   frameinput_wayland_protocols(<target> <xml>...)
#
# Turns each protocol description into a client header and its interface code, adds the code to
# <target> and the header's folder to its private include path: `#include "<name>-client.h"`,
# where <name> is the XML file's name without `.xml`. An <xml> that is a relative path is looked
# up first in the installed wayland-protocols (for example `stable/xdg-shell/xdg-shell.xml`), then
# relative to the calling folder; an absolute path is taken as it is.
#
# The interface code is built as private code (hidden symbols), so that a shared library and a
# program that both bind the same protocol never clash. Each target gets its own copy.

include_guard(GLOBAL)

# Cached, so that every folder that calls the function sees them however often it is included.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_get_variable(scanner wayland-scanner wayland_scanner)
  pkg_get_variable(protocols wayland-protocols pkgdatadir)
  set(FRAMEINPUT_WAYLAND_PROTOCOLS_DIR "${protocols}" CACHE INTERNAL "wayland-protocols' XML")
endif()
find_program(FRAMEINPUT_WAYLAND_SCANNER NAMES wayland-scanner HINTS ${scanner})

function(frameinput_wayland_protocols target)
  if(NOT FRAMEINPUT_WAYLAND_SCANNER)
    message(FATAL_ERROR "frameinput: wayland-scanner not found (Debian: libwayland-dev)")
  endif()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols/${target})
  foreach(xml IN LISTS ARGN)
    if(IS_ABSOLUTE ${xml})
      set(path ${xml})
    elseif(FRAMEINPUT_WAYLAND_PROTOCOLS_DIR AND EXISTS ${FRAMEINPUT_WAYLAND_PROTOCOLS_DIR}/${xml})
      set(path ${FRAMEINPUT_WAYLAND_PROTOCOLS_DIR}/${xml})
    elseif(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${xml})
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${xml})
    else()
      message(FATAL_ERROR "frameinput: the Wayland protocol ${xml} was not found (Debian: "
                          "wayland-protocols)")
    endif()
    get_filename_component(name ${path} NAME_WE)
    add_custom_command(
      OUTPUT ${output}/${name}-client.h
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output}
      COMMAND ${FRAMEINPUT_WAYLAND_SCANNER} client-header ${path} ${output}/${name}-client.h
      DEPENDS ${path}
      COMMENT "wayland-scanner: ${name} client header for ${target}"
      VERBATIM)
    add_custom_command(
      OUTPUT ${output}/${name}-protocol.c
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output}
      COMMAND ${FRAMEINPUT_WAYLAND_SCANNER} private-code ${path} ${output}/${name}-protocol.c
      DEPENDS ${path}
      COMMENT "wayland-scanner: ${name} interface code for ${target}"
      VERBATIM)
    # The header must exist before any of the target's own sources that include it are built.
    target_sources(${target} PRIVATE ${output}/${name}-client.h ${output}/${name}-protocol.c)
  endforeach()
  target_include_directories(${target} PRIVATE ${output})
endfunction()
