# Checks that each shared library exports exactly the functions of its contract.
function(check_exports library expected)
  execute_process(COMMAND ${NM} -D --defined-only ${library} OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${library}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
  set(exported "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] +" "" name "${line}")
    # The version node that the version script defines is not a function.
    if(NOT name MATCHES "^(FRAMEINPUT|VERS_)")
      list(APPEND exported ${name})
    endif()
  endforeach()
  list(SORT exported)
  list(SORT expected)
  if(NOT exported STREQUAL expected)
    message(FATAL_ERROR "${library} exports\n  ${exported}\nexpected\n  ${expected}")
  endif()
  message(STATUS "${library}: ${exported}")
endfunction()

set(scripted CreateInputSystem FiScriptedAdvanceCounter FiScriptedAdvanceSeconds
    FiScriptedAnswerNext FiScriptedClearLog FiScriptedFailAllocations FiScriptedGetCounter
    FiScriptedLiveDevices FiScriptedLiveDirectInputs FiScriptedLogAt FiScriptedLogDropped
    FiScriptedLogSize FiScriptedMoveMouse FiScriptedReset FiScriptedSetCounter FiScriptedSetKey
    FiScriptedSetKeyboard FiScriptedSetMouseButton FiScriptedSetMouseButtons FiScriptedSetResult
    FiScriptedReplayLoad FiScriptedReplayLoadFile FiScriptedReplayFree FiScriptedReplayFrameCount
    FiScriptedReplayPosition FiScriptedReplayStep FiScriptedReplayRewind FiScriptedSetRules
    FiScriptedGetRules FiScriptedTapKey FiScriptedTapMouseButton FiScriptedSetFocus
    FiScriptedSetWindowExists)
check_exports(${SCRIPTED} "${scripted}")
foreach(native IN LISTS NATIVE)
  check_exports(${native} "CreateInputSystem")
endforeach()
