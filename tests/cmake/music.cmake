# Music against real peers on a private session bus: mpv with its MPRIS plugin seen through the
# now-playing adapter, and a Spotify stand-in driving the Spotify path. Each test runs in its own
# dbus-run-session.
file(GLOB BRIMLET_MUSIC_DBUS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dbus/music/*.cpp)
add_executable(brimlet_music_dbus_tests ${BRIMLET_MUSIC_DBUS_TESTS})
target_link_libraries(brimlet_music_dbus_tests PRIVATE brimlet_test_support brimlet_platform
    brimlet_ui Qt6::Core Qt6::Gui Qt6::DBus Qt6::Network GTest::gtest)
target_compile_definitions(brimlet_music_dbus_tests PRIVATE
    BRIMLET_NOWPLAYING_PATH="$<TARGET_FILE:brimlet-nowplaying>")
add_dependencies(brimlet_music_dbus_tests brimlet-nowplaying)
brimlet_warnings(brimlet_music_dbus_tests)
brimlet_qt_defaults(brimlet_music_dbus_tests)
set_target_properties(brimlet_music_dbus_tests PROPERTIES CROSSCOMPILING_EMULATOR
    "dbus-run-session;--config-file=${CMAKE_CURRENT_SOURCE_DIR}/dbus/session.conf;--")
gtest_discover_tests(brimlet_music_dbus_tests DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS dbus ENVIRONMENT QT_QPA_PLATFORM=offscreen)
