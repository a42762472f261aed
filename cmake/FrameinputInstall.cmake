# Install rules: headers, the libraries, a CMake package, pkg-config files, the documents, the
# minimal examples and the monitor; scripts/package.sh makes the release archives and the Debian
# packages of them.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Each library is a component of the package, as the backend registry says
# (cmake/FrameinputBackends.cmake). The package's file names every component registered, so that
# it can tell a component this build left out from one that does not exist.
get_property(frameinput_registered GLOBAL PROPERTY FRAMEINPUT_BACKENDS)
set(FRAMEINPUT_PACKAGE_COMPONENTS)
foreach(backend IN LISTS frameinput_registered)
  frameinput_backend_get(${backend} COMPONENT component)
  frameinput_backend_get(${backend} EXPORT_NAME name)
  frameinput_backend_get(${backend} TITLE title)
  frameinput_backend_get(${backend} OPTION option)
  frameinput_backend_get(${backend} PLATFORM platform)
  if(NOT component IN_LIST FRAMEINPUT_PACKAGE_COMPONENTS)
    list(APPEND FRAMEINPUT_PACKAGE_COMPONENTS ${component})
    set(frameinput_component_${component}_target frameinput::${name})
    set(frameinput_component_${component}_titles)
    set(frameinput_component_${component}_option)
  endif()
  list(APPEND frameinput_component_${component}_titles "${title}")
  # The option that would have built it here, for the package to name when it lacks the component.
  if(option AND (NOT platform OR platform STREQUAL CMAKE_SYSTEM_NAME))
    set(frameinput_component_${component}_option ${option})
  endif()
endforeach()
set(FRAMEINPUT_PACKAGE_COMPONENT_LIST)
set(FRAMEINPUT_PACKAGE_COMPONENT_FIELDS)
foreach(component IN LISTS FRAMEINPUT_PACKAGE_COMPONENTS)
  list(JOIN frameinput_component_${component}_titles ", " titles)
  string(APPEND FRAMEINPUT_PACKAGE_COMPONENT_LIST
         "#   ${component}: ${frameinput_component_${component}_target} (${titles})\n")
  string(APPEND FRAMEINPUT_PACKAGE_COMPONENT_FIELDS
         "set(_frameinput_target_${component} ${frameinput_component_${component}_target})\n"
         "set(_frameinput_option_${component} \"${frameinput_component_${component}_option}\")\n")
endforeach()
string(STRIP "${FRAMEINPUT_PACKAGE_COMPONENT_LIST}" FRAMEINPUT_PACKAGE_COMPONENT_LIST)
string(REPLACE ";" " " FRAMEINPUT_PACKAGE_COMPONENTS "${FRAMEINPUT_PACKAGE_COMPONENTS}")
string(STRIP "${FRAMEINPUT_PACKAGE_COMPONENT_FIELDS}" FRAMEINPUT_PACKAGE_COMPONENT_FIELDS)

set(FRAMEINPUT_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/frameinput)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/frameinput
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# pkg-config files name the prefix they are installed in, so that their flags are plain paths (which
# pkg-config leaves out where they are the system's own); the prefix is the one of the install step,
# whatever configure was told. The release archives, unpacked anywhere, have theirs find the prefix
# from where they lie instead.
option(FRAMEINPUT_RELOCATABLE_PKG_CONFIG
       "pkg-config files that find their prefix from where they lie (archives unpacked anywhere)" OFF)
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(FRAMEINPUT_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(FRAMEINPUT_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
if(FRAMEINPUT_RELOCATABLE_PKG_CONFIG)
  file(RELATIVE_PATH frameinput_pc_to_prefix "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  set(FRAMEINPUT_PC_PREFIX "\${pcfiledir}/${frameinput_pc_to_prefix}")
else()
  # Kept for the install step to fill in.
  set(FRAMEINPUT_PC_PREFIX @FRAMEINPUT_PC_PREFIX@)
endif()

get_property(frameinput_built GLOBAL PROPERTY FRAMEINPUT_BACKENDS_BUILT)
foreach(backend IN LISTS frameinput_built)
  frameinput_backend_get(${backend} TARGET target)
  frameinput_backend_get(${backend} COMPONENT component)
  install(TARGETS ${target} EXPORT frameinput-${component}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  # One file of targets a component, so that the package can tell which ones it holds.
  install(EXPORT frameinput-${component} NAMESPACE frameinput::
          FILE frameinput-${component}-targets.cmake DESTINATION ${FRAMEINPUT_PACKAGE_DIR})

  frameinput_backend_get(${backend} PKG_CONFIG FRAMEINPUT_PC_NAME)
  frameinput_backend_get(${backend} DESCRIPTION FRAMEINPUT_PC_DESCRIPTION)
  get_target_property(FRAMEINPUT_PC_LIBRARY ${target} OUTPUT_NAME)
  set(pc_file ${PROJECT_BINARY_DIR}/pkgconfig/${FRAMEINPUT_PC_NAME}.pc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/frameinput.pc.in ${pc_file}.in @ONLY)
  if(FRAMEINPUT_RELOCATABLE_PKG_CONFIG)
    configure_file(${pc_file}.in ${pc_file} COPYONLY)
  else()
    install(CODE "set(FRAMEINPUT_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
                  configure_file(\"${pc_file}.in\" \"${pc_file}\" @ONLY)")
  endif()
  install(FILES ${pc_file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/frameinputConfig.cmake.in
  ${PROJECT_BINARY_DIR}/frameinputConfig.cmake INSTALL_DESTINATION ${FRAMEINPUT_PACKAGE_DIR})
# 1.x serves every host written for 1.y with y <= x. The version file also refuses a package
# built for another pointer size, as a 32-bit one would be for a 64-bit host.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/frameinputConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/frameinputConfig.cmake
              ${PROJECT_BINARY_DIR}/frameinputConfigVersion.cmake
        DESTINATION ${FRAMEINPUT_PACKAGE_DIR})

# The README and the documents it links to, kept in the same places relative to each other so that
# its links hold, and the minimal hosts with a project that builds them against the package.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE.md ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/minimal.c ${PROJECT_SOURCE_DIR}/examples/minimal.cpp
              ${PROJECT_SOURCE_DIR}/examples/standalone/CMakeLists.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# A Windows package is built on by cross-compiling hosts: the toolchain files it was built with
# come with it.
if(WIN32)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/cmake/toolchains
          DESTINATION ${CMAKE_INSTALL_DATADIR}/frameinput)
endif()

# The monitor finds the libraries beside it in an unpacked archive and in the system's
# directories once installed from the Debian package.
if(TARGET frameinput-monitor)
  file(RELATIVE_PATH frameinput_bin_to_lib /prefix/${CMAKE_INSTALL_BINDIR}
       /prefix/${CMAKE_INSTALL_LIBDIR})
  set_target_properties(frameinput-monitor PROPERTIES INSTALL_RPATH "$ORIGIN/${frameinput_bin_to_lib}")
  install(TARGETS frameinput-monitor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/tools/monitor/recordings/typing.firec
          DESTINATION ${CMAKE_INSTALL_DATADIR}/frameinput/recordings)
endif()
