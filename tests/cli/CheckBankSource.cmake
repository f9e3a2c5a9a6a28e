# The bank builder reads the factory preset source cleanly (no warning, no error), and on a
# flawed source warns about a line that restates a default and refuses a fractional on/off value.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

execute_process(
    COMMAND "${Python3_EXECUTABLE}" "${SOURCE}/scripts/make-factory-bank" --check "${SOURCE}/resources/presets/presets.txt" "${CLI}"
    RESULT_VARIABLE rc ERROR_VARIABLE messages)
if(NOT rc EQUAL 0 OR NOT messages STREQUAL "")
    message(FATAL_ERROR "resources/presets/presets.txt is not clean (exit ${rc}):\n${messages}")
endif()

execute_process(
    COMMAND "${Python3_EXECUTABLE}" "${SOURCE}/scripts/make-factory-bank" --check "${SOURCE}/tests/cli/fixtures/flawed-presets.txt" "${CLI}"
    RESULT_VARIABLE rc ERROR_VARIABLE messages)
if(rc EQUAL 0)
    message(FATAL_ERROR "the flawed source was accepted")
endif()
foreach(expected "flawed-presets.txt:6: warning: slot09_trancegate_division = 2 is its default"
                 "flawed-presets.txt:11: slot09_trancegate_autoRandomise is on/off: 0 or 1, not 0.6")
    string(FIND "${messages}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "missing message '${expected}' in:\n${messages}")
    endif()
endforeach()
