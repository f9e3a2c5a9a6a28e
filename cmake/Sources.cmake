# The system's own code, one static library that the application, the tests, the benchmarks
# and the tools link. Files are picked up by folder: src/<subsystem>/...
file(GLOB_RECURSE VOND_CORE_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/src/*.cpp"
    "${CMAKE_SOURCE_DIR}/src/*.h")
list(FILTER VOND_CORE_SOURCES EXCLUDE REGEX "/src/app/")

add_library(vond_core STATIC ${VOND_CORE_SOURCES})
target_include_directories(vond_core PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(vond_core PUBLIC vond_juce)

# The signal-processing sources are compiled with two flags that change no result:
# -fno-trapping-math: nothing in the system turns floating-point traps on, and the flag lets GCC
#   vectorise loops that choose between two computed values (a fold, a non-finite guard), which
#   it otherwise keeps scalar in case the unused branch raises a flag.
# -fno-math-errno: nothing reads errno, and without the flag every std::sqrt carries a test and a
#   library call for negative input, a branch that stops a loop from vectorising.
# Not -ffast-math: the code tests std::isfinite, keeps NaN out of its states and relies on signed
# zeros and on the order of its sums, which -ffinite-math-only, -fno-signed-zeros and
# -fassociative-math would break.
file(GLOB_RECURSE VOND_DSP_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/dsp/*.cpp")
set_source_files_properties(${VOND_DSP_SOURCES} PROPERTIES COMPILE_OPTIONS "-fno-trapping-math;-fno-math-errno")
