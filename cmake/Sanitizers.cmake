# Sanitizer builds, chosen at configure time. They apply to every target, JUCE included,
# so that instrumented and uninstrumented code never meet in one binary.
set(VOND_SANITIZER "" CACHE STRING "Sanitizer build: empty, 'thread', 'address', 'fuzzer' or 'realtime'")
set_property(CACHE VOND_SANITIZER PROPERTY STRINGS "" thread address fuzzer realtime)

if(VOND_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -g -O1)
    add_link_options(-fsanitize=thread)
elseif(VOND_SANITIZER STREQUAL "address")
    # -O1 after the build type's level: instrumented -O2 code builds about twice as slowly (JUCE's
    # GUI module alone takes minutes, the catalogue tables over ten times longer) for little
    # more speed in the tests.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g -O1)
    add_link_options(-fsanitize=address,undefined)
elseif(VOND_SANITIZER STREQUAL "fuzzer")
    # libFuzzer's coverage plus AddressSanitizer and UBSan; needs clang (scripts/fuzz).
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VOND_SANITIZER=fuzzer needs clang: configure with CC=clang CXX=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined -g)
    add_link_options(-fsanitize=address,undefined)
elseif(VOND_SANITIZER STREQUAL "realtime")
    # RealtimeSanitizer: a function marked VOND_NONBLOCKING (src/processor/RealtimeAttributes.h)
    # ends the process, with a stack, on any allocation, free, lock or system call made inside
    # it. JUCE 7.0.5's headers need delayed template parsing under this compiler.
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 20)
        message(FATAL_ERROR "VOND_SANITIZER=realtime needs clang 20 or newer (found ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION})")
    endif()
    add_compile_options(-fsanitize=realtime -g
                        $<$<COMPILE_LANGUAGE:CXX>:-fdelayed-template-parsing>
                        $<$<COMPILE_LANGUAGE:CXX>:-Wno-function-effects>)
    add_compile_definitions(VOND_REALTIME_SANITIZER=1)
    add_link_options(-fsanitize=realtime)
elseif(NOT VOND_SANITIZER STREQUAL "")
    message(FATAL_ERROR "Unknown VOND_SANITIZER '${VOND_SANITIZER}'")
endif()

# The framework's GIF decoder reads two bytes before its buffer when it starts a code stream
# (juce_GIFLoader.cpp, index lastByteIndex - 2 with lastByteIndex 0); its own dragging-hand cursor
# is a GIF, so UBSan stops any process that shows that cursor. The bounds check is left out of
# that one framework module only (called from cmake/Juce.cmake once JUCE is found).
function(vond_relax_framework_bounds_check)
    if(VOND_SANITIZER STREQUAL "address" OR VOND_SANITIZER STREQUAL "fuzzer")
        set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp"
            PROPERTIES COMPILE_OPTIONS "-fno-sanitize=bounds")
    endif()
endfunction()
