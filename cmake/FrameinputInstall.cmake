# Install rules: headers, the libraries, a CMake package and pkg-config files.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(FRAMEINPUT_INSTALLED_TARGETS frameinput_scripted)
foreach(native frameinput_win32 frameinput_x11 frameinput_wayland)
  if(TARGET ${native})
    list(APPEND FRAMEINPUT_INSTALLED_TARGETS ${native})
  endif()
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/frameinput
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS ${FRAMEINPUT_INSTALLED_TARGETS} EXPORT frameinputTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT frameinputTargets NAMESPACE frameinput::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/frameinput)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/frameinputConfig.cmake.in
  ${PROJECT_BINARY_DIR}/frameinputConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/frameinput)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/frameinputConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/frameinputConfig.cmake
              ${PROJECT_BINARY_DIR}/frameinputConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/frameinput)

# pkg-config files find the prefix from where they lie, so an installed tree can be moved.
file(RELATIVE_PATH FRAMEINPUT_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")

# pkg-config: frameinput-scripted always, frameinput where the native platform is built.
function(frameinput_pkgconfig name library description)
  set(FRAMEINPUT_PC_NAME ${name})
  set(FRAMEINPUT_PC_LIBRARY ${library})
  set(FRAMEINPUT_PC_DESCRIPTION ${description})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/frameinput.pc.in
                 ${PROJECT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${name}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
frameinput_pkgconfig(frameinput-scripted frameinput-scripted
  "frameinput on the scripted platform, for deterministic input tests")
if(TARGET frameinput_x11 OR TARGET frameinput_win32)
  frameinput_pkgconfig(frameinput frameinput "${PROJECT_DESCRIPTION}")
endif()
if(TARGET frameinput_wayland)
  frameinput_pkgconfig(frameinput-wayland frameinput-wayland "frameinput on the host's Wayland display")
endif()
