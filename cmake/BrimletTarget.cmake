# Warnings are errors in debug builds, which the tests use, and wherever
# BRIMLET_WARNINGS_AS_ERRORS is on; an optimised build only reports them, since GCC 12 warns
# falsely there about code it has inlined from third-party headers.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(brimlet_warnings_as_errors_default ON)
else()
    set(brimlet_warnings_as_errors_default OFF)
endif()
option(BRIMLET_WARNINGS_AS_ERRORS "Fail the build on a compiler warning in our own code"
    ${brimlet_warnings_as_errors_default})

# Warning flags for our own targets only; third-party headers come in as system includes.
function(brimlet_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wsuggest-override)
    set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR ${BRIMLET_WARNINGS_AS_ERRORS})
endfunction()

# Qt targets build without Qt's keywords and without implicit casts from ASCII.
function(brimlet_qt_defaults target)
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# Layers are libraries that may use only the layers below them. A forbidden include stops the
# configuration, so the rule holds even where a header would happen to be on the include path.
# brimlet_forbid_includes(LAYER <name> SOURCES <files...> HEADERS <regex> WHAT <description>)
# HEADERS matches the text between the include's quotes or angle brackets.
function(brimlet_forbid_includes)
    cmake_parse_arguments(ARG "" "LAYER;HEADERS;WHAT" "SOURCES" ${ARGN})
    foreach(source ${ARG_SOURCES})
        file(STRINGS ${source} forbidden
            REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${ARG_HEADERS})")
        if(forbidden)
            message(FATAL_ERROR "${source} includes ${ARG_WHAT}, which the ${ARG_LAYER} layer may not use: ${forbidden}")
        endif()
    endforeach()
endfunction()
