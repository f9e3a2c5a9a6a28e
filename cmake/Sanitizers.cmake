# Sanitizer builds, chosen at configure time. They apply to every target, JUCE included,
# so that instrumented and uninstrumented code never meet in one binary.
set(VOND_SANITIZER "" CACHE STRING "Sanitizer build: empty, 'thread' or 'address'")
set_property(CACHE VOND_SANITIZER PROPERTY STRINGS "" thread address)

if(VOND_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -g -O1)
    add_link_options(-fsanitize=thread)
elseif(VOND_SANITIZER STREQUAL "address")
    # -O1 after the build type's level: instrumented -O2 code builds about twice as slowly (JUCE's
    # GUI module alone takes minutes, the catalogue tables over ten times longer) for little
    # more speed in the tests.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g -O1)
    add_link_options(-fsanitize=address,undefined)
elseif(NOT VOND_SANITIZER STREQUAL "")
    message(FATAL_ERROR "Unknown VOND_SANITIZER '${VOND_SANITIZER}'")
endif()
