# The headless harness.
add_executable(vondmurv-cli
    "${CMAKE_SOURCE_DIR}/tools/vondmurv-cli/main.cpp"
    "${CMAKE_SOURCE_DIR}/tools/vondmurv-cli/Render.cpp")
target_link_libraries(vondmurv-cli PRIVATE vond_core)
