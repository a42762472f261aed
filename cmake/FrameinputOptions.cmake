# Compiler settings for the project's own code.

# Warnings as errors on our code only; third-party code built beside it keeps its own flags.
function(frameinput_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  endif()
endfunction()

# GCC's undefined-behaviour set leaves out the float conversions and divisions; the motion
# scaling and the clock are exactly where they would matter, so they are asked for by name.
if(FRAMEINPUT_SANITIZE)
  set(FRAMEINPUT_SANITIZERS address,undefined,float-cast-overflow,float-divide-by-zero)
  add_compile_options(-fsanitize=${FRAMEINPUT_SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${FRAMEINPUT_SANITIZERS})
endif()

# The hold-time and double-click sums must be rounded to 32-bit floats before they are compared;
# x87 code keeps them in extended precision.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$" AND NOT MSVC)
  add_compile_options(-msse2 -mfpmath=sse)
endif()

# mingw-w64 builds link the compiler's run-time libraries (libgcc, libstdc++, winpthread) into
# each program and DLL, so that they import system DLLs only and need nothing beside them.
if(MINGW)
  add_link_options(-static)
endif()
