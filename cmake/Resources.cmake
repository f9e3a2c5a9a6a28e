# The embedded factory bank. resources/factory_presets.vmpbank is built from the documents in
# resources/presets with
#     vondmurv-cli bank --in resources/presets --out resources/factory_presets.vmpbank
# and committed; the test factory_bank_is_current checks that the two still agree.
juce_add_binary_data(vond_factory_bank
    HEADER_NAME VondMurvBinaryData.h
    NAMESPACE VondMurvBinaryData
    SOURCES "${CMAKE_SOURCE_DIR}/resources/factory_presets.vmpbank")

target_link_libraries(VondMurv PRIVATE vond_factory_bank)

# The generated binary data depends only on its list of inputs; reconfiguring when the bank
# changes rewrites that list, so a rebuilt bank is embedded by the next build.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/factory_presets.vmpbank")
