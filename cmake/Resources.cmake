# The embedded resources, one binary-data library linked into vond_core, so the application, the
# tests and vondmurv-cli all carry them: the factory bank and every file under resources/ui/
# (icons, images, pages). A file's symbol is its name with '.' and '-' as '_': dice_2.svg becomes
# VondMurvBinaryData::dice_2_svg. Names must stay unique across the folder.
#
# resources/factory_presets.vmpbank is built from the documents in resources/presets with
#     vondmurv-cli bank --in resources/presets --out resources/factory_presets.vmpbank
# and committed; the test factory_bank_is_current checks that the two still agree.
file(GLOB_RECURSE VOND_UI_RESOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/ui/*")
list(SORT VOND_UI_RESOURCES)

juce_add_binary_data(vond_binary_data
    HEADER_NAME VondMurvBinaryData.h
    NAMESPACE VondMurvBinaryData
    SOURCES "${CMAKE_SOURCE_DIR}/resources/factory_presets.vmpbank" ${VOND_UI_RESOURCES})
add_library(vond_factory_bank ALIAS vond_binary_data)

target_link_libraries(vond_core PUBLIC vond_binary_data)

# The framework's rule depends only on the list of inputs; the files themselves are added, so an
# edited icon or a rebuilt bank is embedded by the next build.
add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_vond_binary_data/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS "${CMAKE_SOURCE_DIR}/resources/factory_presets.vmpbank" ${VOND_UI_RESOURCES})
