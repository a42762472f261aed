# Reads a DLL's export and import tables with objdump -p and checks them: exactly the expected
# functions exported by name, and only system DLLs imported (nothing of the compiler's run time).
#   cmake -DOBJDUMP=... -DLIBRARY=x.dll -DEXPORTS=a;b -DIMPORTS=KERNEL32.dll,msvcrt.dll
#         [-DHEADER=scripted.h] -P check_pe_tables.cmake
# IMPORTS is comma-separated. HEADER adds every FRAMEINPUT_API function the header declares to EXPORTS.
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE tables RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${LIBRARY}")
endif()

set(expected ${EXPORTS})
if(HEADER)
  file(READ ${HEADER} declarations)
  string(REGEX MATCHALL "FRAMEINPUT_API[^;(]*[ *]([A-Za-z0-9_]+)\\(" matches "${declarations}")
  foreach(match IN LISTS matches)
    string(REGEX REPLACE ".*[ *]([A-Za-z0-9_]+)\\($" "\\1" name "${match}")
    list(APPEND expected ${name})
  endforeach()
endif()

# The name table follows its heading up to the first empty line.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" names "${tables}")
string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]+" entries "${names}")
set(exported "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^.*\\] " "" entry "${entry}")
  list(APPEND exported ${entry})
endforeach()
list(SORT exported)
list(SORT expected)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports\n  ${exported}\nexpected\n  ${expected}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${tables}")
set(imported "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^DLL Name: " "" name "${line}")
  string(TOLOWER "${name}" name)
  list(APPEND imported ${name})
endforeach()
list(SORT imported)
string(TOLOWER "${IMPORTS}" allowed)
string(REPLACE "," ";" allowed "${allowed}")
list(SORT allowed)
if(NOT imported STREQUAL allowed)
  message(FATAL_ERROR "${LIBRARY} imports\n  ${imported}\nexpected only\n  ${allowed}")
endif()
message(STATUS "${LIBRARY}: exports ${exported}; imports ${imported}")
