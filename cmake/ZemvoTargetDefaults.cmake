# Settings every target of this project shares.

# Public headers are included as <LibraryFolder/Header.h>: the folder above a library's own
# and the folder of generated export headers serve it in the build tree.
set(ZEMVO_GENERATED_INCLUDE_DIR "${PROJECT_BINARY_DIR}/include")

#   zemvo_apply_target_defaults(<target> [ALLOW_ASCII_CASTS])
function(zemvo_apply_target_defaults target)
    cmake_parse_arguments(ARG "ALLOW_ASCII_CASTS" "" "" ${ARGN})
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /utf-8 /permissive-)
        if(ZEMVO_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE /WX)
        endif()
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
        if(ZEMVO_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
    if(NOT ARG_ALLOW_ASCII_CASTS)
        # Text crosses the boundary as std::wstring; Qt's implicit char* conversions would hide
        # encoding mistakes.
        target_compile_definitions(${target} PRIVATE
            QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY)
    endif()
endfunction()

# A shared library of this project: export header, version, SOVERSION and defaults, installed
# into the export set of its package.
#   zemvo_add_library(<target> EXPORT_NAME <name> BASE_NAME <macro base> HEADER_DIR <folder>
#                     [INCLUDE_DIR <folder above HEADER_DIR>] EXPORT_SET <set>
#                     SOURCES ... HEADERS ...)
# INCLUDE_DIR is the folder above the library's own by default.
function(zemvo_add_library target)
    cmake_parse_arguments(ARG "" "EXPORT_NAME;BASE_NAME;HEADER_DIR;INCLUDE_DIR;EXPORT_SET"
        "SOURCES;HEADERS" ${ARGN})
    if(NOT ARG_INCLUDE_DIR)
        set(ARG_INCLUDE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/..")
    endif()
    add_library(${target} SHARED ${ARG_SOURCES} ${ARG_HEADERS})
    zemvo_apply_target_defaults(${target})
    set(export_header "${ZEMVO_GENERATED_INCLUDE_DIR}/${ARG_HEADER_DIR}/${ARG_BASE_NAME}Export.h")
    generate_export_header(${target}
        BASE_NAME ${ARG_BASE_NAME}
        EXPORT_FILE_NAME "${export_header}")
    set_target_properties(${target} PROPERTIES
        EXPORT_NAME ${ARG_EXPORT_NAME}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR})
    if(WIN32)
        # The file names a Windows host loads and links, as an MSVC build names them: no "lib"
        # in front on mingw either.
        set_target_properties(${target} PROPERTIES PREFIX "")
    elseif(NOT APPLE)
        # Installed libraries find each other wherever the prefix is moved, and the libraries
        # they were linked against outside the project (a host's platform in a prefix of its
        # own, a Qt of its own) where they were found.
        set_target_properties(${target} PROPERTIES
            INSTALL_RPATH "$ORIGIN;${ZEMVO_PLATFORM_LIBRARY_DIRS}"
            INSTALL_RPATH_USE_LINK_PATH TRUE)
    endif()
    target_include_directories(${target} PUBLIC
        "$<BUILD_INTERFACE:${ARG_INCLUDE_DIR}>"
        "$<BUILD_INTERFACE:${ZEMVO_GENERATED_INCLUDE_DIR}>"
        "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
    if(NOT ZEMVO_INSTALL)
        return()
    endif()
    # Runtime: what a host deploys (the shared library); Development: what it builds with.
    install(TARGETS ${target} EXPORT ${ARG_EXPORT_SET}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
            NAMELINK_COMPONENT Development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
    install(FILES ${ARG_HEADERS} "${export_header}"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/${ARG_HEADER_DIR}" COMPONENT Development)
endfunction()
