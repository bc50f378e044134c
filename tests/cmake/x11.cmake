# Window-system tests: each run starts its own Xvfb with openbox (tests/x11/run-under-xvfb) and
# drives the pointer with xdotool.
file(GLOB BRIMLET_X11_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/x11/*.cpp)
add_executable(brimlet_x11_tests ${BRIMLET_X11_TESTS})
target_link_libraries(brimlet_x11_tests PRIVATE brimlet_test_support brimlet_app brimlet_qt_test_main
    PkgConfig::XCB)
brimlet_warnings(brimlet_x11_tests)
brimlet_qt_defaults(brimlet_x11_tests)
# The application tests start the real program; the approval test installs the hooks with the
# JSON value extractor built beside it.
add_dependencies(brimlet_x11_tests brimlet brimlet-json-get)
target_compile_definitions(brimlet_x11_tests PRIVATE
    BRIMLET_JSON_VALUE_TOOL="$<TARGET_FILE:brimlet-json-get>")
# One CTest test per test suite, each on an X server of its own, so the suites run side by side
# (ctest -j) and a slow one holds up no other. The suites are read from the sources; editing one
# configures again, so a new suite is picked up.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRIMLET_X11_TESTS})
set(BRIMLET_X11_SUITES)
foreach(source ${BRIMLET_X11_TESTS})
    file(READ ${source} text)
    # Line breaks inside a test's head as well.
    string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
    string(REGEX MATCHALL "[^A-Za-z0-9_]TEST(_F)?\\( ?[A-Za-z0-9_]+ ?," tests "${text}")
    foreach(test ${tests})
        string(REGEX REPLACE ".*\\( ?([A-Za-z0-9_]+).*" "\\1" suite "${test}")
        list(APPEND BRIMLET_X11_SUITES ${suite})
    endforeach()
endforeach()
list(REMOVE_DUPLICATES BRIMLET_X11_SUITES)
if(NOT BRIMLET_X11_SUITES)
    message(FATAL_ERROR "No test suites found in tests/x11")
endif()
# The program allows one copy per user, locked in /tmp/brimlet-<uid> and in the user's home
# folder. The runner gives each run lock folders of its own in a mount namespace; where none can
# be made (in a chroot, say), the suites' copies would refuse each other, so the suites take turns
# instead.
execute_process(COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/x11/run-under-xvfb --can-isolate
    RESULT_VARIABLE BRIMLET_X11_ISOLATED OUTPUT_QUIET ERROR_QUIET)
set(BRIMLET_X11_TURNS)
if(NOT BRIMLET_X11_ISOLATED EQUAL 0)
    message(STATUS "No mount namespace for the window-system runs: they take turns")
    set(BRIMLET_X11_TURNS RESOURCE_LOCK brimlet_instance_lock)
endif()
foreach(suite ${BRIMLET_X11_SUITES})
    add_test(NAME x11.${suite}
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/x11/run-under-xvfb $<TARGET_FILE:brimlet_x11_tests>
            --gtest_filter=${suite}.*)
    set_tests_properties(x11.${suite} PROPERTIES LABELS x11 SKIP_RETURN_CODE 77 TIMEOUT 1200
        ${BRIMLET_X11_TURNS})
endforeach()

# The runner itself: it skips only when a tool is missing, however slowly the server and the
# window manager come up.
add_test(NAME x11.RunUnderXvfb
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/x11/run-under-xvfb-test
        ${CMAKE_CURRENT_SOURCE_DIR}/x11/run-under-xvfb)
set_tests_properties(x11.RunUnderXvfb PROPERTIES LABELS x11 SKIP_RETURN_CODE 77 TIMEOUT 900)

# A picture of the virtual screen, for looking at the island by eye.
add_executable(brimlet_screenshot ${CMAKE_CURRENT_SOURCE_DIR}/x11/screenshot/main.cpp)
target_link_libraries(brimlet_screenshot PRIVATE Qt6::Gui)
brimlet_qt_defaults(brimlet_screenshot)

# Pictures of the island in each of its states on a real X11 panel, for looking at by eye.
add_executable(brimlet_island_pictures ${CMAKE_CURRENT_SOURCE_DIR}/x11/pictures/main.cpp)
target_link_libraries(brimlet_island_pictures PRIVATE brimlet_test_support brimlet_app)
brimlet_warnings(brimlet_island_pictures)
brimlet_qt_defaults(brimlet_island_pictures)
