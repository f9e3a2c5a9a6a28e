# Fuzz targets for every reader of outside data. Each target is one file under fuzz/targets with
# LLVMFuzzerTestOneInput, linked twice:
#   - in the normal test build with fuzz/ReplayMain.cpp, replaying its committed corpus
#     (fuzz/corpus/NAME) as a ctest test, so every finding kept there stays a regression test;
#   - in a clang build configured with VOND_SANITIZER=fuzzer, with libFuzzer, as
#     vondmurv-fuzz-NAME (scripts/fuzz NAME SECONDS).
set(VOND_FUZZ_TARGETS
    state:StateFuzz
    preset:PresetFuzz
    bank:BankFuzz
    midi_map:MidiMapFuzz
    midi_settings:MidiSettingsFuzz
    profile:ProfileFuzz
    ui_settings:UiSettingsFuzz
    colour_profile:ColourProfileFuzz
    update_manifest:UpdateManifestFuzz)

# The temporary home the tests and the fuzz targets run in.
add_library(vond_temp_home STATIC "${CMAKE_SOURCE_DIR}/tests/support/TemporaryHome.cpp")
target_include_directories(vond_temp_home PUBLIC "${CMAKE_SOURCE_DIR}/tests")

add_library(vond_fuzz_support STATIC "${CMAKE_SOURCE_DIR}/fuzz/FuzzSupport.cpp")
target_include_directories(vond_fuzz_support PUBLIC "${CMAKE_SOURCE_DIR}/fuzz")
target_link_libraries(vond_fuzz_support PUBLIC vond_core vond_temp_home)

if(VOND_SANITIZER STREQUAL "fuzzer")
    foreach(entry IN LISTS VOND_FUZZ_TARGETS)
        string(REPLACE ":" ";" parts "${entry}")
        list(GET parts 0 name)
        list(GET parts 1 file)
        add_executable(vondmurv-fuzz-${name} "${CMAKE_SOURCE_DIR}/fuzz/targets/${file}.cpp")
        target_link_libraries(vondmurv-fuzz-${name} PRIVATE vond_fuzz_support)
        target_link_options(vondmurv-fuzz-${name} PRIVATE -fsanitize=fuzzer)
    endforeach()
elseif(VOND_BUILD_TESTS)
    foreach(entry IN LISTS VOND_FUZZ_TARGETS)
        string(REPLACE ":" ";" parts "${entry}")
        list(GET parts 0 name)
        list(GET parts 1 file)
        add_executable(vondmurv-replay-${name}
            "${CMAKE_SOURCE_DIR}/fuzz/targets/${file}.cpp" "${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp")
        target_link_libraries(vondmurv-replay-${name} PRIVATE vond_fuzz_support)
        add_test(NAME fuzz.replay.${name}
                 COMMAND vondmurv-replay-${name} "${CMAKE_SOURCE_DIR}/fuzz/corpus/${name}")
        set_tests_properties(fuzz.replay.${name} PROPERTIES TIMEOUT 300)
    endforeach()

    # scripts/make-fuzz-seeds writes the seed inputs with this.
    add_executable(vondmurv-fuzz-seeds "${CMAKE_SOURCE_DIR}/fuzz/MakeSeeds.cpp")
    target_link_libraries(vondmurv-fuzz-seeds PRIVATE vond_fuzz_support vond_cli)
endif()
