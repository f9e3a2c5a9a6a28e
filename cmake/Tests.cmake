# GoogleTest through CTest. Every test process points HOME and the XDG folders at a fresh
# temporary folder (tests/support/TestMain.cpp), so no test touches the real user folders.
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(vond_test_support STATIC
    "${CMAKE_SOURCE_DIR}/tests/support/TestHelpers.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/AllocationCounter.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/DspHelpers.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/EffectChecks.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/ProcessorHelpers.cpp")
target_include_directories(vond_test_support PUBLIC "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(vond_test_support PUBLIC vond_core vond_temp_home vond_busy_registry GTest::gtest)

# The entry point of the suites that need no display.
add_library(vond_test_main OBJECT "${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp")
target_link_libraries(vond_test_main PRIVATE vond_temp_home GTest::gtest)

# vond_add_test_suite(NAME [OWN_MAIN] folder...): one executable from the test files of the given
# folders; with OWN_MAIN the folders bring their own entry point instead of the default one.
function(vond_add_test_suite name)
    cmake_parse_arguments(SUITE "OWN_MAIN" "" "" ${ARGN})
    set(sources)
    foreach(folder IN LISTS SUITE_UNPARSED_ARGUMENTS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
        list(FILTER found EXCLUDE REGEX "\\.busy\\.cpp$")
        list(APPEND sources ${found})
    endforeach()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE vond_test_support vond_busy_settings vond_cli)
    if(NOT SUITE_OWN_MAIN)
        target_link_libraries(${name} PRIVATE vond_test_main)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
endfunction()

# Everything that needs no display; interface tests get a suite of their own.
vond_add_test_suite(vondmurv-tests parameters dsp xml modulation processor random midi update cli presets system validation)

# Interface tests: the real components on a real processor, under the virtual display ctest runs
# in. Every .cpp under tests/ui/ and its subfolders; tests/ui/UiTestMain.cpp starts the framework's
# GUI only when tests run, so listing them at build time needs no display.
vond_add_test_suite(vondmurv-ui-tests OWN_MAIN ui)
pkg_check_modules(VOND_X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(vondmurv-ui-tests PRIVATE PkgConfig::VOND_X11)

# Threads hammering the effect chain; scripts/test also runs it built with ThreadSanitizer.
vond_add_test_suite(vondmurv-stress-tests stress)

# processBlock under the allocation counter and a pthread mutex interposer. The interposer is
# linked into this executable only, so it never affects the other tests.
vond_add_test_suite(vondmurv-rt-tests realtime)
target_link_libraries(vondmurv-rt-tests PRIVATE ${CMAKE_DL_LIBS})

add_test(NAME cli.parameters_and_destinations
         COMMAND "${CMAKE_COMMAND}" -DCLI=$<TARGET_FILE:vondmurv-cli>
                 -P "${CMAKE_SOURCE_DIR}/tests/cli/CheckCliOutput.cmake")

# The standalone application end to end on a JACK server with the dummy driver.
find_program(VOND_JACKD jackd)
if(VOND_JACKD)
    add_executable(vondmurv-jack-probe "${CMAKE_SOURCE_DIR}/tests/e2e/JackProbe.cpp")
    target_link_libraries(vondmurv-jack-probe PRIVATE PkgConfig::VOND_SYSTEM_LIBS)
    add_test(NAME e2e.standalone_on_jack
             COMMAND bash "${CMAKE_SOURCE_DIR}/tests/e2e/standalone_jack.sh"
                     $<TARGET_FILE:VondMurv_Standalone> $<TARGET_FILE:vondmurv-jack-probe>)
    set_tests_properties(e2e.standalone_on_jack PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
    # Drives the wrapper's menu with synthetic X input (xdotool) under the virtual display.
    add_test(NAME e2e.state_survives_kill
             COMMAND bash "${CMAKE_SOURCE_DIR}/tests/e2e/state_survives_kill.sh"
                     $<TARGET_FILE:VondMurv_Standalone> $<TARGET_FILE:vondmurv-jack-probe> $<TARGET_FILE:vondmurv-cli>)
    set_tests_properties(e2e.state_survives_kill PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
    # The user's tour (scripts/tour runs the same): every page driven with xdotool on a display
    # and a JACK server of its own; its pictures land in tour/ of the build folder.
    # A run that fails is run once more (tests/e2e/second_chance.sh), its failure printed.
    add_test(NAME e2e.tour
             COMMAND bash "${CMAKE_SOURCE_DIR}/tests/e2e/second_chance.sh" "${CMAKE_SOURCE_DIR}/tests/e2e/tour.sh"
                     $<TARGET_FILE:VondMurv_Standalone> $<TARGET_FILE:vondmurv-jack-probe> $<TARGET_FILE:vondmurv-cli>
                     "${CMAKE_BINARY_DIR}/tour")
    set_tests_properties(e2e.tour PROPERTIES TIMEOUT 660 RUN_SERIAL TRUE)
    # A click with no movement after it, 150 times, on a display and a server of its own.
    add_test(NAME e2e.clicks_without_motion
             COMMAND bash "${CMAKE_SOURCE_DIR}/tests/e2e/clicks_without_motion.sh"
                     $<TARGET_FILE:VondMurv_Standalone> $<TARGET_FILE:vondmurv-cli>)
    set_tests_properties(e2e.clicks_without_motion PROPERTIES TIMEOUT 400 COST 300)
endif()

# Colour recall in the standalone application: a restored state's colours reach the settings file.
add_executable(vondmurv-e2e-colour-state "${CMAKE_SOURCE_DIR}/tests/e2e/ColourState.cpp")
target_link_libraries(vondmurv-e2e-colour-state PRIVATE vond_core)
add_test(NAME e2e.standalone_recalls_colours
         COMMAND bash "${CMAKE_SOURCE_DIR}/tests/e2e/standalone_colour_recall.sh"
                 $<TARGET_FILE:VondMurv_Standalone> $<TARGET_FILE:vondmurv-e2e-colour-state>)
set_tests_properties(e2e.standalone_recalls_colours PROPERTIES TIMEOUT 120)

add_test(NAME cli.factory_bank_source_is_checked
         COMMAND "${CMAKE_COMMAND}" -DCLI=$<TARGET_FILE:vondmurv-cli> -DSOURCE=${CMAKE_SOURCE_DIR}
                 -P "${CMAKE_SOURCE_DIR}/tests/cli/CheckBankSource.cmake")

add_test(NAME cli.factory_bank_is_current
         COMMAND "${CMAKE_COMMAND}" -DCLI=$<TARGET_FILE:vondmurv-cli> -DSOURCE=${CMAKE_SOURCE_DIR}
                 -DWORK=${CMAKE_BINARY_DIR}/factory-bank-check
                 -P "${CMAKE_SOURCE_DIR}/tests/cli/CheckFactoryBank.cmake")

# Icon fixtures of the interface tests, embedded like the application's resources.
file(GLOB VOND_UI_FIXTURES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/ui/fixtures/*")
juce_add_binary_data(vond_ui_fixtures HEADER_NAME UiFixtures.h NAMESPACE VondUiFixtures SOURCES ${VOND_UI_FIXTURES})
target_link_libraries(vondmurv-ui-tests PRIVATE vond_ui_fixtures)

# The interface tests check the manual the application's post-build step installs.
add_dependencies(vondmurv-ui-tests VondMurv_Standalone)
target_compile_definitions(vondmurv-ui-tests PRIVATE
    VOND_STANDALONE_EXECUTABLE="$<TARGET_FILE:VondMurv_Standalone>")
