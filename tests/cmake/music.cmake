# Music against real peers on a private session bus: mpv with its MPRIS plugin seen through the
# now-playing adapter, and a Spotify stand-in driving the Spotify path; the adapter's player
# follower is linked in too, for what it leaves on the bus.
file(GLOB BRIMLET_MUSIC_DBUS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dbus/music/*.cpp)
brimlet_add_tests(brimlet_music_dbus_tests QT BUS SOURCES ${BRIMLET_MUSIC_DBUS_TESTS}
    LIBS brimlet_ui brimlet_player_follower LABELS dbus)
target_compile_definitions(brimlet_music_dbus_tests PRIVATE
    BRIMLET_NOWPLAYING_PATH="$<TARGET_FILE:brimlet-nowplaying>")
add_dependencies(brimlet_music_dbus_tests brimlet-nowplaying)
