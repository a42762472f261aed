# What both mingw-w64 toolchains share; each sets CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)

set(FRAMEINPUT_MINGW_TRIPLE ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${FRAMEINPUT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FRAMEINPUT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FRAMEINPUT_MINGW_TRIPLE}-windres)

# Appended to, so that a prefix given with -DCMAKE_FIND_ROOT_PATH=... on the command line (where
# an installed frameinput lies, say) is searched as well as the compilers' own root.
if(NOT "/usr/${FRAMEINPUT_MINGW_TRIPLE}" IN_LIST CMAKE_FIND_ROOT_PATH)
  list(APPEND CMAKE_FIND_ROOT_PATH /usr/${FRAMEINPUT_MINGW_TRIPLE})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program and DLL built with these files carries the compiler's run time inside it, so that
# it needs no DLL of the cross compiler beside it (libgcc_s_dw2-1.dll on i686, libstdc++-6.dll,
# libwinpthread-1.dll), only the system's and the libraries it links. Only the run time is made
# static: libraries the host links by name stay as they are. winpthread is taken whole before the
# objects, since libstdc++ and libgcc, which come after them, would otherwise take it from its DLL;
# it is kept out of the symbols a DLL without an export list exports.
string(JOIN " " FRAMEINPUT_MINGW_STATIC_RUNTIME -static-libgcc -static-libstdc++
       -Wl,--push-state,-Bstatic,--whole-archive -lwinpthread -Wl,--pop-state
       -Wl,--exclude-libs,libwinpthread.a)
# Set, not appended: CMake reads this file more than once in one scope, and winpthread taken whole
# twice would define its symbols twice.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "${FRAMEINPUT_MINGW_STATIC_RUNTIME}")
endforeach()

# A cache entry, so that -DCMAKE_CROSSCOMPILING_EMULATOR=... on the command line still wins.
set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE STRING "Runs the test programs")
