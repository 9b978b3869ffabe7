# Fails when docs/COMPONENTS.md is not what the type registry says today.
execute_process(COMMAND ${GAME} --list-components OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "robot-game --list-components failed (${status})")
endif()
file(READ ${DOC} written)
if(NOT listed STREQUAL written)
  message(FATAL_ERROR "docs/COMPONENTS.md is out of date: run scripts/components-doc")
endif()
