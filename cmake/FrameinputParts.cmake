# Decides which of the tests, benchmarks and tools are built: FRAMEINPUT_TESTS, FRAMEINPUT_BENCH
# and FRAMEINPUT_TOOLS come out ON or OFF from FRAMEINPUT_BUILD_<part> (AUTO, ON or OFF) and what
# this machine has. The library itself needs none of what is looked for here.

# frameinput_part(<part> <what> <found> <missing>): sets FRAMEINPUT_<part>. <found> names a
# variable that is true when the part can be built; <missing> says what would enable it.
function(frameinput_part part what found missing)
  frameinput_request(FRAMEINPUT_BUILD_${part} request)
  if(request STREQUAL "AUTO")
    if(NOT FRAMEINPUT_TOP_LEVEL)
      set(FRAMEINPUT_${part} OFF PARENT_SCOPE)
    elseif(${found})
      set(FRAMEINPUT_${part} ON PARENT_SCOPE)
    else()
      message(STATUS "frameinput: ${what} not built: ${missing}")
      set(FRAMEINPUT_${part} OFF PARENT_SCOPE)
    endif()
  elseif(request STREQUAL "ON")
    if(NOT ${found})
      message(FATAL_ERROR "frameinput: FRAMEINPUT_BUILD_${part}=ON, but ${what} cannot be "
                          "built: ${missing}; or configure with -DFRAMEINPUT_BUILD_${part}=OFF")
    endif()
    set(FRAMEINPUT_${part} ON PARENT_SCOPE)
  else()
    set(FRAMEINPUT_${part} OFF PARENT_SCOPE)
  endif()
endfunction()

# Looked for only where the answer can matter, so that a parent project's build sees nothing of it.
set(frameinput_wants_tests OFF)
if(FRAMEINPUT_BUILD_TESTS AND (FRAMEINPUT_TOP_LEVEL OR NOT FRAMEINPUT_BUILD_TESTS STREQUAL "AUTO"))
  set(frameinput_wants_tests ON)
endif()

# GoogleTest. Debian's libgtest-dev is built for this machine; a cross build compiles the sources
# that the googletest package puts in /usr/src for its target instead.
set(frameinput_have_gtest OFF)
if(CMAKE_CROSSCOMPILING)
  set(FRAMEINPUT_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  string(CONCAT frameinput_gtest_package "the GoogleTest sources (Debian: googletest) in "
                "${FRAMEINPUT_GTEST_SOURCE_DIR}")
  if(EXISTS ${FRAMEINPUT_GTEST_SOURCE_DIR}/CMakeLists.txt AND NOT CMAKE_DISABLE_FIND_PACKAGE_GTest)
    set(frameinput_have_gtest ON)
  endif()
  if(frameinput_have_gtest AND frameinput_wants_tests)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${FRAMEINPUT_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest
                     EXCLUDE_FROM_ALL)
    foreach(library gtest gtest_main gmock gmock_main)
      if(TARGET ${library} AND NOT TARGET GTest::${library})
        add_library(GTest::${library} ALIAS ${library})
      endif()
    endforeach()
  endif()
else()
  set(frameinput_gtest_package "GoogleTest (Debian: libgtest-dev libgmock-dev)")
  if(frameinput_wants_tests)
    find_package(GTest QUIET)
    set(frameinput_have_gtest ${GTest_FOUND})
  endif()
endif()
frameinput_part(TESTS "the tests" frameinput_have_gtest "they need ${frameinput_gtest_package}")

# Google Benchmark exists in Debian for the build machine only.
set(frameinput_have_benchmark OFF)
set(frameinput_benchmark_package "they need Google Benchmark (Debian: libbenchmark-dev)")
if(CMAKE_CROSSCOMPILING)
  string(CONCAT frameinput_benchmark_package "Google Benchmark is not packaged for "
                "${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR} (Debian's libbenchmark-dev is for "
                "the build machine)")
elseif(FRAMEINPUT_BUILD_BENCH AND (FRAMEINPUT_TOP_LEVEL OR NOT FRAMEINPUT_BUILD_BENCH STREQUAL "AUTO"))
  find_package(benchmark QUIET)
  set(frameinput_have_benchmark ${benchmark_FOUND})
endif()
frameinput_part(BENCH "the benchmarks" frameinput_have_benchmark "${frameinput_benchmark_package}")

# The monitor loads the libraries with dlopen and reads live input through xcb: Linux only.
set(frameinput_have_tools ${FRAMEINPUT_ON_LINUX})
frameinput_part(TOOLS "the tools" frameinput_have_tools
                "the monitor runs on Linux only, not on ${CMAKE_SYSTEM_NAME}")
