# The desktop application: the framework's standalone plug-in wrapper around the processor.
juce_add_plugin(VondMurv
    PRODUCT_NAME "VondMurv"
    COMPANY_NAME "Ostrevane Audio"
    BUNDLE_ID "com.ostrevane.vondmurv"
    PLUGIN_MANUFACTURER_CODE Ostr
    PLUGIN_CODE Vndm
    FORMATS Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(VondMurv PRIVATE "${CMAKE_SOURCE_DIR}/src/app/PluginEntry.cpp")
target_link_libraries(VondMurv PUBLIC vond_core)

# The user manual, copied into Resources/ beside the standalone executable, where the
# application looks for it, with the pictures it shows (the README's, drawn by docs/make-pictures).
set(VOND_MANUAL "${CMAKE_SOURCE_DIR}/resources/manual/VondMurv-v1.1-User-Manual.html")
set(VOND_MANUAL_FILES "${VOND_MANUAL}" "${CMAKE_SOURCE_DIR}/docs/main.png" "${CMAKE_SOURCE_DIR}/docs/modulation.png")
add_custom_command(TARGET VondMurv_Standalone POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E make_directory "$<TARGET_FILE_DIR:VondMurv_Standalone>/Resources"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${VOND_MANUAL_FILES} "$<TARGET_FILE_DIR:VondMurv_Standalone>/Resources/"
    VERBATIM)
# A post-build step runs only when its target links: an edited manual or picture relinks it.
set_property(TARGET VondMurv_Standalone APPEND PROPERTY LINK_DEPENDS ${VOND_MANUAL_FILES})
