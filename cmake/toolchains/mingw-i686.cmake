# Cross-build for i686 Windows with Debian's mingw-w64 (the -posix compilers, which GoogleTest
# needs), running what the build makes under Wine.
#   cmake -S . -B build/win-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(FRAMEINPUT_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${FRAMEINPUT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FRAMEINPUT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FRAMEINPUT_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FRAMEINPUT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A cache entry, so that -DCMAKE_CROSSCOMPILING_EMULATOR=... on the command line still wins.
set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE STRING "Runs the test programs")
