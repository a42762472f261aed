# Configures the project as newcomers do, each in a fresh folder: without GoogleTest and Google
# Benchmark, insisting on a part that cannot be built, asking for static libraries, giving a part
# a value its option does not take, and a cross build for Windows with nothing but its toolchain
# file.
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

# configure(<name> <0 works, 1 refused> <regex the output must match> [ARGS...])
function(configure name expected pattern)
  file(REMOVE_RECURSE ${WORK}/${name})
  expect(${name} ${expected} "${pattern}"
         ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/${name} -G ${GENERATOR} ${ARGN})
  file(REMOVE_RECURSE ${WORK}/${name})
endfunction()

set(no_gtest -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
set(no_benchmark -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
configure(without_test_packages 0
          "the tests not built: they need GoogleTest \\(Debian: libgtest-dev libgmock-dev\\).*the benchmarks not built: they need Google Benchmark \\(Debian: libbenchmark-dev\\)"
          ${no_gtest} ${no_benchmark})
configure(tests_on_without_gtest 1
          "FRAMEINPUT_BUILD_TESTS=ON, but the tests cannot be built: they need GoogleTest \\(Debian: libgtest-dev"
          ${no_gtest} -DFRAMEINPUT_BUILD_TESTS=ON)
configure(bench_on_without_benchmark 1
          "FRAMEINPUT_BUILD_BENCH=ON, but the benchmarks cannot be built: .*libbenchmark-dev"
          ${no_gtest} ${no_benchmark} -DFRAMEINPUT_BUILD_BENCH=ON)
configure(static_libraries 1 "frameinput is a shared library by design"
          ${no_gtest} ${no_benchmark} -DBUILD_SHARED_LIBS=OFF)
configure(unknown_part_request 1 "FRAMEINPUT_BUILD_TESTS is 'sometimes'; it takes AUTO, ON or OFF"
          -DFRAMEINPUT_BUILD_TESTS=sometimes)

find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(MINGW_CXX)
  configure(windows_cross_build 0 "the benchmarks not built: Google Benchmark is not packaged"
            -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/toolchains/mingw-x86_64.cmake)
else()
  message(STATUS "windows_cross_build skipped: no x86_64-w64-mingw32-g++-posix "
                 "(Debian: g++-mingw-w64-x86-64)")
endif()
