# docs/embedding.md gives each Qt major's names in one table, whose header row is
# "| | Qt 5 | Qt 6 |"; cmake/ZemvoNames.cmake is where the build takes them from, so each cell
# must name what the build of its major installs.
#   cmake -DDOC=<docs/embedding.md> -P NamesDocTest.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ZemvoNames.cmake")

file(STRINGS "${DOC}" lines)
set(rows "")
set(in_table FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^\\| *\\| *Qt 5 *\\| *Qt 6 *\\|$")
        set(in_table TRUE)
    elseif(in_table AND line MATCHES "^\\|")
        list(APPEND rows "${line}")
    elseif(in_table)
        break()
    endif()
endforeach()
if(NOT rows)
    message(FATAL_ERROR "${DOC} has no table headed '| | Qt 5 | Qt 6 |'")
endif()

# The row (by the start of its first cell) and what each major's cell names, in backticks.
set(expectations
    "CMake package=find_package(@PACKAGE@ CONFIG)`"
    "CMake package=lib/cmake/@PACKAGE@/`"
    "library, Linux=lib@LIBRARY@.so.1`"
    "library, Windows=@LIBRARY@.dll`"
    "library, Windows=lib@LIBRARY@.dll.a`"
    "pkg-config=@PKGCONFIG@`"
    "pkg-config=@PKGCONFIG_ALIASES@`"
    "qmake module=QT += @QMAKE_MODULE@`"
    "qmake module=@QMAKE_FEATURE@.prf`"
    "program=@PROGRAM@`")
foreach(major 5 6)
    zemvo_names(name ${major})
    foreach(kind PACKAGE LIBRARY PKGCONFIG PKGCONFIG_ALIASES QMAKE_MODULE QMAKE_FEATURE PROGRAM)
        set(${kind} "${name_${kind}}")
    endforeach()
    foreach(expectation IN LISTS expectations)
        string(REGEX MATCH "^([^=]+)=(.*)$" expectation "${expectation}")
        set(label "${CMAKE_MATCH_1}")
        string(CONFIGURE "`${CMAKE_MATCH_2}" wanted @ONLY)
        if(wanted STREQUAL "``")
            # A name this major does not have (Qt 6: no pkg-config name from before).
            continue()
        endif()
        set(found FALSE)
        foreach(row IN LISTS rows)
            # | label | Qt 5 | Qt 6 |
            if(NOT row MATCHES "^\\| *([^|]*[^ |]) *\\|([^|]*)\\|([^|]*)\\|$")
                continue()
            endif()
            set(row_label "${CMAKE_MATCH_1}")
            set(cell_5 "${CMAKE_MATCH_2}")
            set(cell_6 "${CMAKE_MATCH_3}")
            string(FIND "${row_label}" "${label}" position)
            if(NOT position EQUAL 0)
                continue()
            endif()
            set(cell "${cell_${major}}")
            string(FIND "${cell}" "${wanted}" position)
            if(NOT position EQUAL -1)
                set(found TRUE)
            endif()
        endforeach()
        if(NOT found)
            message(FATAL_ERROR "${DOC}: the Qt ${major} cell of the row '${label}' does not "
                "name ${wanted}")
        endif()
    endforeach()
endforeach()
