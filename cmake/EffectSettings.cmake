# Each effect's busy setting (tests/**/<Effect>.busy.cpp) is compiled once into an object
# library, so that both the tests and the benchmark link every registration.
add_library(vond_busy_registry STATIC "${CMAKE_SOURCE_DIR}/tests/support/BusySettings.cpp")
target_include_directories(vond_busy_registry PUBLIC "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(vond_busy_registry PUBLIC vond_core)

file(GLOB_RECURSE VOND_BUSY_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/*.busy.cpp")
add_library(vond_busy_settings OBJECT "${CMAKE_SOURCE_DIR}/tests/support/BusySettings.h" ${VOND_BUSY_SOURCES})
target_link_libraries(vond_busy_settings PUBLIC vond_busy_registry)
