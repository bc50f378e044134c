# The agent monitors on a real event loop with inotify, answering the real permission scripts;
# timed, and fifty at once, so never beside the other tests that time scripts.
file(GLOB BRIMLET_ROUNDTRIP_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/roundtrip/*.cpp)
brimlet_add_tests(brimlet_permission_roundtrip_tests QT
    SOURCES ${BRIMLET_ROUNDTRIP_TESTS} ${BRIMLET_NFS_LOCK_RULE}
    LIBS brimlet_platform
    LABELS scripts
    LOCK timed-scripts)
