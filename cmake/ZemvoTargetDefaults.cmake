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
#                     [RUNTIME_COMPONENT <component>] [DEVELOPMENT_COMPONENT <component>]
#                     SOURCES ... HEADERS ...)
# EXPORT_NAME is the name without its namespace (the export set's install(EXPORT) adds it).
# INCLUDE_DIR is the folder above the library's own by default; the components are Runtime and
# Development by default. Without ZEMVO_INSTALL (added to a host's build) only the shared
# library itself is installed, unless ZEMVO_INSTALL_RUNTIME is off: a host's own install then
# carries what its programs load, with no export set asked of the host.
function(zemvo_add_library target)
    cmake_parse_arguments(ARG ""
        "EXPORT_NAME;BASE_NAME;HEADER_DIR;INCLUDE_DIR;EXPORT_SET;RUNTIME_COMPONENT;DEVELOPMENT_COMPONENT"
        "SOURCES;HEADERS" ${ARGN})
    if(NOT ARG_INCLUDE_DIR)
        set(ARG_INCLUDE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/..")
    endif()
    if(NOT ARG_RUNTIME_COMPONENT)
        set(ARG_RUNTIME_COMPONENT Runtime)
    endif()
    if(NOT ARG_DEVELOPMENT_COMPONENT)
        set(ARG_DEVELOPMENT_COMPONENT Development)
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
        # own, a Qt of its own) where they were found: CMake adds those folders itself.
        set_target_properties(${target} PROPERTIES
            INSTALL_RPATH "$ORIGIN"
            INSTALL_RPATH_USE_LINK_PATH TRUE)
    endif()
    target_include_directories(${target} PUBLIC
        "$<BUILD_INTERFACE:${ARG_INCLUDE_DIR}>"
        "$<BUILD_INTERFACE:${ZEMVO_GENERATED_INCLUDE_DIR}>"
        "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
    if(NOT ZEMVO_INSTALL)
        if(ZEMVO_INSTALL_RUNTIME AND WIN32)
            # The DLL alone: install(TARGETS) would add the import library.
            install(FILES "$<TARGET_FILE:${target}>" DESTINATION ${CMAKE_INSTALL_BINDIR}
                COMPONENT ${ARG_RUNTIME_COMPONENT})
        elseif(ZEMVO_INSTALL_RUNTIME)
            install(TARGETS ${target}
                LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${ARG_RUNTIME_COMPONENT}
                    NAMELINK_SKIP)
        endif()
        return()
    endif()
    # Runtime: what a host deploys (the shared library); Development: what it builds with.
    install(TARGETS ${target} EXPORT ${ARG_EXPORT_SET}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${ARG_RUNTIME_COMPONENT}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${ARG_RUNTIME_COMPONENT}
            NAMELINK_COMPONENT ${ARG_DEVELOPMENT_COMPONENT}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${ARG_DEVELOPMENT_COMPONENT})
    install(FILES ${ARG_HEADERS} "${export_header}"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/${ARG_HEADER_DIR}"
        COMPONENT ${ARG_DEVELOPMENT_COMPONENT})
endfunction()
