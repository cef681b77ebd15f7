# The package's pkg-config file alone gives a host the folder of the installed header and the
# library of the build's own name: asked without QorvPlatform, whose folder in the same prefix
# would hide a wrong one of ours. The file carries the Qt major in its name,
# QorvZemvoLocalDbService-qt5 or -qt6; the name without it stays for Qt 5 alone. No name of the
# other major's answers.
#   cmake -DPKG_CONFIG=... -DPREFIX=... -DLIBDIR=... -DQT_MAJOR=5|6 -P PkgConfigCflagsTest.cmake
include("${CMAKE_CURRENT_LIST_DIR}/RunStep.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ZemvoNames.cmake")

set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
zemvo_names(ours ${QT_MAJOR})
zemvo_names(theirs ${ours_OTHER_MAJOR})
set(names ${ours_PKGCONFIG} ${ours_PKGCONFIG_ALIASES})
set(absent ${theirs_PKGCONFIG} ${theirs_PKGCONFIG_ALIASES})
string(REPLACE "." "\\." library "${ours_LIBRARY}")
get_filename_component(include_dir "${PREFIX}/include" REALPATH)
foreach(name IN LISTS names)
    run_step("${PKG_CONFIG}" --cflags ${name})
    separate_arguments(flags UNIX_COMMAND "${step_output}")
    set(found FALSE)
    foreach(flag IN LISTS flags)
        if(flag MATCHES "^-I(.+)$")
            get_filename_component(folder "${CMAKE_MATCH_1}" REALPATH)
            if(folder STREQUAL include_dir
                    AND EXISTS "${folder}/ZemvoLocalDbService/ZemvoLocalDbService.h")
                set(found TRUE)
            endif()
        endif()
    endforeach()
    if(NOT found)
        message(FATAL_ERROR "pkg-config --cflags ${name} names no -I${include_dir} "
            "with ZemvoLocalDbService/ZemvoLocalDbService.h in it: ${step_output}")
    endif()
    run_step("${PKG_CONFIG}" --libs ${name})
    if(NOT step_output MATCHES "(^|[ \t])-l${library}([ \t\r\n]|$)")
        message(FATAL_ERROR "pkg-config --libs ${name} names no -l${ours_LIBRARY}: ${step_output}")
    endif()
endforeach()
foreach(name IN LISTS absent)
    execute_process(COMMAND "${PKG_CONFIG}" --exists ${name} RESULT_VARIABLE result)
    if(result EQUAL 0)
        message(FATAL_ERROR "a Qt ${QT_MAJOR} install answers to ${name}")
    endif()
endforeach()
