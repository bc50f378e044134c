# The metronome's engine against a sound server the tests start themselves (pulseaudio with null
# sinks), and its sleep signal against a private message bus.
file(GLOB_RECURSE BRIMLET_METRONOME_AUDIO_TESTS CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/audio/metronome/*.cpp)
brimlet_add_tests(brimlet_metronome_audio_tests SERIAL QT SOURCES ${BRIMLET_METRONOME_AUDIO_TESTS}
    LIBS brimlet_platform LABELS audio)

file(GLOB_RECURSE BRIMLET_METRONOME_DBUS_TESTS CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/dbus/metronome/*.cpp)
brimlet_add_tests(brimlet_metronome_dbus_tests QT SOURCES ${BRIMLET_METRONOME_DBUS_TESTS}
    LIBS brimlet_platform LABELS dbus)
