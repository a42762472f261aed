# Cross-build for x86_64 Windows with Debian's mingw-w64 (the -posix compilers, which GoogleTest
# needs), running what the build makes under Wine.
#   cmake -S . -B build/win-x86_64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
