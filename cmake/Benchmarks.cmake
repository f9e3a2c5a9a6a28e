# vondmurv-bench: Google Benchmark over the effects, the chain and the modulation engine.
# Speed targets live here, never in the test suite.
find_package(benchmark REQUIRED)

file(GLOB_RECURSE VOND_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
if(VOND_BENCH_SOURCES)
    # The parameter-tree processor and the effect harness are shared with the tests.
    add_executable(vondmurv-bench ${VOND_BENCH_SOURCES}
        "${CMAKE_SOURCE_DIR}/tests/support/TestHelpers.cpp"
        "${CMAKE_SOURCE_DIR}/tests/support/DspHelpers.cpp")
    target_include_directories(vondmurv-bench PRIVATE "${CMAKE_SOURCE_DIR}/bench")
    target_link_libraries(vondmurv-bench PRIVATE vond_core vond_busy_settings benchmark::benchmark)
endif()

# Sanitizer builds run the tests only: the benchmark is built there on request alone.
if(TARGET vondmurv-bench AND NOT VOND_SANITIZER STREQUAL "")
    set_target_properties(vondmurv-bench PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
