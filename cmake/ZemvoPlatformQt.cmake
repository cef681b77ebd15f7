# The Qt major of the host's platform libraries, as far as their targets show it: a service
# built for one Qt over a platform of the other loads both Qt's into the host's process. Used by
# the build (ZemvoHostPlatform.cmake) and by the installed package, which carries this file.
#   zemvo_platform_qt_refusal(<out> <subject> <Qt major> <how> <target>...)
# Sets <out> to the refusal when one of the targets, or a target it links, names a Qt target
# (Qt5::Core) or a Qt library file (libQt5Core.so.5, Qt5Core.dll, -lQt5Core) of another major
# than <Qt major>; otherwise to "". Read are INTERFACE_LINK_LIBRARIES, and LINK_LIBRARIES of a
# target built here, or IMPORTED_LINK_DEPENDENT_LIBRARIES and IMPORTED_LINK_INTERFACE_LIBRARIES
# (each configuration's too) of an imported one. <subject> is what was built for <Qt major>;
# <how> follows "build the service with -DZEMVO_QT_MAJOR=<the other>" in the message. A target
# that names only its own file shows nothing: then the service says so when it runs.
include_guard(GLOBAL)

function(zemvo_platform_qt_refusal out subject major how)
    foreach(platform_target IN LISTS ARGN)
        set(pending ${platform_target})
        set(seen "")
        while(pending)
            list(POP_FRONT pending target)
            get_target_property(aliased ${target} ALIASED_TARGET)
            if(aliased)
                set(target ${aliased})
            endif()
            if(target IN_LIST seen)
                continue()
            endif()
            list(APPEND seen ${target})
            set(properties INTERFACE_LINK_LIBRARIES)
            get_target_property(type ${target} TYPE)
            get_target_property(imported ${target} IMPORTED)
            if(type STREQUAL "INTERFACE_LIBRARY")
                # CMake before 3.19 reads no other property of an interface library.
            elseif(imported)
                get_target_property(configurations ${target} IMPORTED_CONFIGURATIONS)
                foreach(suffix "" ${configurations})
                    if(suffix)
                        string(TOUPPER "_${suffix}" suffix)
                    endif()
                    list(APPEND properties IMPORTED_LINK_DEPENDENT_LIBRARIES${suffix}
                        IMPORTED_LINK_INTERFACE_LIBRARIES${suffix})
                endforeach()
            else()
                list(APPEND properties LINK_LIBRARIES)
            endif()
            foreach(property IN LISTS properties)
                get_target_property(items ${target} ${property})
                if(NOT items)
                    continue()
                endif()
                foreach(item IN LISTS items)
                    set(linked "")
                    if(item MATCHES "Qt([0-9]+)::")
                        set(linked ${CMAKE_MATCH_1})
                    elseif(item MATCHES "(^|[/\\\\:]|-l)(lib)?Qt([0-9]+)[A-Z][A-Za-z]*")
                        set(linked ${CMAKE_MATCH_3})
                    endif()
                    if(linked AND NOT linked EQUAL major)
                        string(CONCAT message "${subject} is a build for Qt ${major}, the host's "
                            "platform library ${platform_target} links Qt ${linked} (${item}): "
                            "build the service with -DZEMVO_QT_MAJOR=${linked}${how}, or the "
                            "platform with Qt ${major}")
                        set(${out} "${message}" PARENT_SCOPE)
                        return()
                    endif()
                    # A target it links, by name (CMake 3.19 on marks one linked from another
                    # folder with ::@(...)); a Qt target with its major is told by its name.
                    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
                    string(REGEX REPLACE "::@\\(.*\\)$" "" item "${item}")
                    if(NOT linked AND NOT item MATCHES "[$<>]" AND TARGET "${item}")
                        list(APPEND pending "${item}")
                    endif()
                endforeach()
            endforeach()
        endwhile()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()
