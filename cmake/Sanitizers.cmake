# Sanitizer builds, chosen at configure time. They apply to every target, JUCE included,
# so that instrumented and uninstrumented code never meet in one binary.
set(VOND_SANITIZER "" CACHE STRING "Sanitizer build: empty, 'thread', 'address' or 'fuzzer'")
set_property(CACHE VOND_SANITIZER PROPERTY STRINGS "" thread address fuzzer)

if(VOND_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -g -O1)
    add_link_options(-fsanitize=thread)
elseif(VOND_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g)
    add_link_options(-fsanitize=address,undefined)
elseif(VOND_SANITIZER STREQUAL "fuzzer")
    # libFuzzer's coverage plus AddressSanitizer and UBSan; needs clang (scripts/fuzz).
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VOND_SANITIZER=fuzzer needs clang: configure with CC=clang CXX=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined -g)
    add_link_options(-fsanitize=address,undefined)
elseif(NOT VOND_SANITIZER STREQUAL "")
    message(FATAL_ERROR "Unknown VOND_SANITIZER '${VOND_SANITIZER}'")
endif()
