# Window-system tests: each run starts its own Xvfb with openbox (tests/x11/run-under-xvfb) and
# drives the pointer with xdotool.
file(GLOB BRIMLET_X11_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/x11/*.cpp)
add_executable(brimlet_x11_tests ${BRIMLET_X11_TESTS})
target_link_libraries(brimlet_x11_tests PRIVATE brimlet_test_support brimlet_ui brimlet_qt_test_main)
brimlet_warnings(brimlet_x11_tests)
brimlet_qt_defaults(brimlet_x11_tests)
# The application tests start the real program.
add_dependencies(brimlet_x11_tests brimlet)
add_test(NAME brimlet_x11_tests
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/x11/run-under-xvfb $<TARGET_FILE:brimlet_x11_tests>)
set_tests_properties(brimlet_x11_tests PROPERTIES LABELS x11 SKIP_RETURN_CODE 77 TIMEOUT 300)

# A picture of the virtual screen, for looking at the island by eye.
add_executable(brimlet_screenshot ${CMAKE_CURRENT_SOURCE_DIR}/x11/screenshot/main.cpp)
target_link_libraries(brimlet_screenshot PRIVATE Qt6::Gui)
brimlet_qt_defaults(brimlet_screenshot)

# Pictures of the island in each of its states on a real X11 panel, for looking at by eye.
add_executable(brimlet_island_pictures ${CMAKE_CURRENT_SOURCE_DIR}/x11/pictures/main.cpp)
target_link_libraries(brimlet_island_pictures PRIVATE brimlet_test_support brimlet_app)
brimlet_warnings(brimlet_island_pictures)
brimlet_qt_defaults(brimlet_island_pictures)
