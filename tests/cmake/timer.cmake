# The timer's notifications and the keep-awake holds against services on a private session bus.
brimlet_add_tests(brimlet_timer_dbus_tests QT BUS
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/dbus/timer/TimerNotifierTest.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/dbus/timer/TimerNotifierDunstTest.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/dbus/awake/PowerAssertionsTest.cpp
    LIBS brimlet_platform
    LABELS dbus)
