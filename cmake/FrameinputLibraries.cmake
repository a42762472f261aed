# What the libraries tell the programs that link them, in this build and once installed.
#
# Every library defines the same CreateInputSystem and the same functions around it, so a program
# that linked two would get one platform's answers from the other's calls, chosen by link order.
# Each library states which one it is; CMake refuses a program whose libraries disagree.
set(FRAMEINPUT_LIBRARY_TARGETS)
foreach(target frameinput_x11 frameinput_win32 frameinput_wayland frameinput_scripted)
  if(TARGET ${target})
    list(APPEND FRAMEINPUT_LIBRARY_TARGETS ${target})
    get_target_property(name ${target} EXPORT_NAME)
    if(NOT name)
      set(name ${target})
    endif()
    set_property(TARGET ${target} PROPERTY INTERFACE_FRAMEINPUT_ONE_LIBRARY_PER_PROGRAM "frameinput::${name}")
    set_property(TARGET ${target} APPEND PROPERTY COMPATIBLE_INTERFACE_STRING
                 FRAMEINPUT_ONE_LIBRARY_PER_PROGRAM)
  endif()
endforeach()
