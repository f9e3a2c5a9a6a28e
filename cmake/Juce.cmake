# JUCE from the system's juce-modules-source package. Debian's JUCE ships without the bundled
# codecs, so the system libraries are linked instead. FFTW (single precision) is among them: the
# phase vocoder calls it directly, with plans that never allocate while they run. The
# framework's FFT is left on its own fallback engine, since its FFTW engine plans in place and
# some in-place plans allocate buffers on every run, which the audio thread must not do. All JUCE
# modules are compiled exactly once, into vond_juce; the application, the tests, the benchmarks
# and the tools link that library.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(VOND_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    flac ogg vorbis vorbisenc vorbisfile libpng libjpeg zlib
    gtk+-3.0 webkit2gtk-4.0 libcurl alsa jack freetype2 fontconfig fftw3f)

add_library(vond_juce STATIC)

target_link_libraries(vond_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        PkgConfig::VOND_SYSTEM_LIBS
        Threads::Threads
        ${CMAKE_DL_LIBS})

target_compile_definitions(vond_juce
    PRIVATE
        JUCE_WEB_BROWSER=1
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_OGGVORBIS_CODE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_INCLUDE_ZLIB_CODE=0
        JUCE_JACK=1
        JUCE_ALSA=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        JucePlugin_Name="VondMurv")

# Consumers compile against the same module headers and configuration as the library itself.
target_include_directories(vond_juce INTERFACE
    $<TARGET_PROPERTY:vond_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(vond_juce INTERFACE
    $<FILTER:$<TARGET_PROPERTY:vond_juce,COMPILE_DEFINITIONS>,EXCLUDE,^JucePlugin_Name>)

vond_relax_framework_bounds_check()

set_target_properties(vond_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
