# What the libraries tell the programs that link them, in this build and once installed.
#
# Every library defines the same CreateInputSystem and the same functions around it, so a program
# that linked two would get one platform's answers from the other's calls, chosen by link order.
# Each library states which one it is; CMake refuses a program whose libraries disagree.
get_property(frameinput_built GLOBAL PROPERTY FRAMEINPUT_BACKENDS_BUILT)
foreach(backend IN LISTS frameinput_built)
  frameinput_backend_get(${backend} TARGET target)
  frameinput_backend_get(${backend} EXPORT_NAME name)
  set_property(TARGET ${target} PROPERTY INTERFACE_FRAMEINPUT_ONE_LIBRARY_PER_PROGRAM "frameinput::${name}")
  set_property(TARGET ${target} APPEND PROPERTY COMPATIBLE_INTERFACE_STRING
               FRAMEINPUT_ONE_LIBRARY_PER_PROGRAM)
endforeach()
frameinput_backends_write()
