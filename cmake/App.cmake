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
