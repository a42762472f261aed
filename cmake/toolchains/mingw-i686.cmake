# Cross-build for i686 Windows with Debian's mingw-w64 (the -posix compilers, which GoogleTest
# needs), running what the build makes under Wine.
#   cmake -S . -B build/win-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
