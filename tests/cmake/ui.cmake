# Views of the island, rendered on Qt's offscreen platform; with the program's wiring, for the
# island's content table.
file(GLOB_RECURSE BRIMLET_UI_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
brimlet_add_tests(brimlet_ui_tests QT SOURCES ${BRIMLET_UI_TESTS}
    LIBS brimlet_ui brimlet_app LABELS ui)
