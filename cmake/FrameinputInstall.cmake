# Install rules: headers, the libraries, a CMake package, pkg-config files, the licence and the
# monitor; and the release archives that CPack makes of them (scripts/package.sh).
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

# pkg-config files find the prefix from where they lie, so an installed tree can be moved.
file(RELATIVE_PATH FRAMEINPUT_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")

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
  configure_file(${PROJECT_SOURCE_DIR}/cmake/frameinput.pc.in
                 ${PROJECT_BINARY_DIR}/${FRAMEINPUT_PC_NAME}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${FRAMEINPUT_PC_NAME}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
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

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE.md ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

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

# Release archives: scripts/package.sh runs cpack in a release build. Linux gets a .tar.gz and a
# .deb, Windows a .zip named for its processor.
set(CPACK_PACKAGE_NAME frameinput)
set(CPACK_PACKAGE_VENDOR "the frameinput developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE.md)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES OFF)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-${CMAKE_SYSTEM_PROCESSOR})
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the frameinput developers")
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The run-time dependencies are read from the libraries and the monitor themselves.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_PACKAGE_FILE_NAME "frameinput-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
