# The system's own code, one static library that the application, the tests, the benchmarks
# and the tools link. Files are picked up by folder: src/<subsystem>/...
file(GLOB_RECURSE VOND_CORE_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/src/*.cpp"
    "${CMAKE_SOURCE_DIR}/src/*.h")
list(FILTER VOND_CORE_SOURCES EXCLUDE REGEX "/src/app/")

add_library(vond_core STATIC ${VOND_CORE_SOURCES})
target_include_directories(vond_core PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(vond_core PUBLIC vond_juce)
