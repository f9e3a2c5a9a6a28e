# GoogleTest through CTest. Every test process points HOME and the XDG folders at a fresh
# temporary folder (tests/support/TestMain.cpp), so no test touches the real user folders.
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(vond_test_support STATIC
    "${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/TestHelpers.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/AllocationCounter.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/DspHelpers.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/EffectChecks.cpp"
    "${CMAKE_SOURCE_DIR}/tests/support/ProcessorHelpers.cpp")
target_include_directories(vond_test_support PUBLIC "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(vond_test_support PUBLIC vond_core vond_temp_home vond_busy_registry GTest::gtest)

# vond_add_test_suite(NAME folder...): one executable from the test files of the given folders.
function(vond_add_test_suite name)
    set(sources)
    foreach(folder IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
        list(FILTER found EXCLUDE REGEX "\\.busy\\.cpp$")
        list(APPEND sources ${found})
    endforeach()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE vond_test_support vond_busy_settings vond_cli vond_factory_bank)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
endfunction()

# Everything that needs no display; interface tests get a suite of their own.
vond_add_test_suite(vondmurv-tests parameters dsp xml modulation processor random midi update cli presets validation)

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
endif()

add_test(NAME cli.factory_bank_source_is_checked
         COMMAND "${CMAKE_COMMAND}" -DCLI=$<TARGET_FILE:vondmurv-cli> -DSOURCE=${CMAKE_SOURCE_DIR}
                 -P "${CMAKE_SOURCE_DIR}/tests/cli/CheckBankSource.cmake")

add_test(NAME cli.factory_bank_is_current
         COMMAND "${CMAKE_COMMAND}" -DCLI=$<TARGET_FILE:vondmurv-cli> -DSOURCE=${CMAKE_SOURCE_DIR}
                 -DWORK=${CMAKE_BINARY_DIR}/factory-bank-check
                 -P "${CMAKE_SOURCE_DIR}/tests/cli/CheckFactoryBank.cmake")
