# Rebuilds the factory bank from resources/presets and compares it with the committed one.
# The builder runs with HOME and the XDG folders inside the build tree.
set(home "${WORK}/bank-home")
file(REMOVE_RECURSE "${home}")
file(MAKE_DIRECTORY "${home}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "HOME=${home}" "XDG_CONFIG_HOME=${home}/.config" "XDG_DATA_HOME=${home}/.local/share"
            "XDG_CACHE_HOME=${home}/.cache" "XDG_DOCUMENTS_DIR=${home}/Documents"
            "${CLI}" bank --in "${SOURCE}/resources/presets" --out "${WORK}/rebuilt.vmpbank"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "vondmurv-cli bank failed (${result})")
endif()
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/rebuilt.vmpbank" "${SOURCE}/resources/factory_presets.vmpbank"
    RESULT_VARIABLE different)
if(different)
    message(FATAL_ERROR "resources/factory_presets.vmpbank is out of date: rebuild it with vondmurv-cli bank")
endif()
