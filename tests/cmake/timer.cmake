# The timer's notifications and the keep-awake holds against services on a private session bus.
# Each test runs in its own dbus-run-session, with a configuration that activates nothing, so a
# missing service stays missing.
add_executable(brimlet_timer_dbus_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/dbus/timer/DbusTestMain.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/dbus/timer/TimerNotifierTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/dbus/timer/TimerNotifierDunstTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/dbus/awake/PowerAssertionsTest.cpp)
target_include_directories(brimlet_timer_dbus_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/dbus)
target_link_libraries(brimlet_timer_dbus_tests PRIVATE brimlet_test_support brimlet_platform Qt6::Core Qt6::DBus)
brimlet_warnings(brimlet_timer_dbus_tests)
brimlet_qt_defaults(brimlet_timer_dbus_tests)
set_target_properties(brimlet_timer_dbus_tests PROPERTIES CROSSCOMPILING_EMULATOR
    "dbus-run-session;--config-file=${CMAKE_CURRENT_SOURCE_DIR}/dbus/session.conf;--")
gtest_discover_tests(brimlet_timer_dbus_tests DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS dbus ENVIRONMENT QT_QPA_PLATFORM=offscreen)
