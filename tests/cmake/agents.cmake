# The hook scripts run for real under dash and bash, with the JSON value extractor built first.
# They time the scripts, so they run one at a time; the test that keeps every core busy runs
# alone.
brimlet_add_tests(brimlet_agent_script_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scripts/HookScriptsTest.cpp
    LIBS brimlet_platform
    LABELS scripts
    LOCK timed-scripts
    SERIAL_TESTS "*OnABusyMachine*")
add_dependencies(brimlet_agent_script_tests brimlet-json-get)
target_compile_definitions(brimlet_agent_script_tests PRIVATE
    BRIMLET_JSON_VALUE_TOOL="$<TARGET_FILE:brimlet-json-get>")
