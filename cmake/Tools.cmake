# The headless harness. Its commands live in a library so the tests can run them too.
add_library(vond_cli STATIC
    "${CMAKE_SOURCE_DIR}/tools/vondmurv-cli/CliFiles.cpp"
    "${CMAKE_SOURCE_DIR}/tools/vondmurv-cli/Render.cpp"
    "${CMAKE_SOURCE_DIR}/tools/vondmurv-cli/State.cpp"
    "${CMAKE_SOURCE_DIR}/tools/vondmurv-cli/Bank.cpp"
    "${CMAKE_SOURCE_DIR}/tools/vondmurv-cli/Randomise.cpp"
    "${CMAKE_SOURCE_DIR}/tools/vondmurv-cli/Screenshot.cpp")
target_include_directories(vond_cli PUBLIC "${CMAKE_SOURCE_DIR}/tools/vondmurv-cli")
target_link_libraries(vond_cli PUBLIC vond_core)

add_executable(vondmurv-cli "${CMAKE_SOURCE_DIR}/tools/vondmurv-cli/main.cpp")
target_link_libraries(vondmurv-cli PRIVATE vond_cli)

# Draws the header logo; scripts/make-logo runs it and the PNG under resources/ui is committed.
add_executable(vondmurv-make-logo EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/tools/make-logo/MakeLogo.cpp")
target_link_libraries(vondmurv-make-logo PRIVATE vond_juce)

# The manual beside the harness too, so its screenshot page finds it as the application does.
add_custom_command(TARGET vondmurv-cli POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E make_directory "$<TARGET_FILE_DIR:vondmurv-cli>/Resources"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${VOND_MANUAL_FILES} "$<TARGET_FILE_DIR:vondmurv-cli>/Resources/"
    VERBATIM)
set_property(TARGET vondmurv-cli APPEND PROPERTY LINK_DEPENDS ${VOND_MANUAL_FILES})
