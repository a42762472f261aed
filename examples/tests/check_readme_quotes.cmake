# The README quotes the minimal hosts whole: fails when a quote and its file have drifted apart.
# Usage: cmake -DREADME=... -DEXAMPLES=... -P check_readme_quotes.cmake
file(READ ${README} readme)
foreach(pair "cpp:minimal.cpp" "c:minimal.c")
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 language)
  list(GET pair 1 name)
  file(READ ${EXAMPLES}/${name} code)
  string(FIND "${readme}" "```${language}\n${code}```" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md does not quote examples/${name} as it is: copy the file into "
                        "its ```${language} block again")
  endif()
endforeach()
message(STATUS "README.md quotes examples/minimal.cpp and examples/minimal.c as they are")
