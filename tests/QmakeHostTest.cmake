# Builds examples/MinimalHost with qmake against the installed tree, through its pkg-config
# files and through its qmake module, and runs it each time. The host's RPATH names the installed libraries, as a host's deployment would.
#   cmake -DQMAKE=... -DMAKE=... -DPKG_CONFIG=... -DSOURCE_DIR=... -DPREFIX=... -DLIBDIR=...
#         -DWORK_DIR=... [-DPLATFORM_LIBDIR=... -DPLATFORM_INCLUDE=a|b] -P QmakeHostTest.cmake

include("${CMAKE_CURRENT_LIST_DIR}/RunStep.cmake")
set(RUN_STEP_DIRECTORY "${WORK_DIR}/build")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/appdata")
set(ENV{PKG_CONFIG} "${PKG_CONFIG}")
set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
unset(ENV{LD_LIBRARY_PATH})
# A qmake host compiles with its mkspec's compiler. A CXX left in the environment by a clang
# build of this tree makes Debian's qmake probe that one instead, and the probe fails.
unset(ENV{CC})
unset(ENV{CXX})

set(ENV{QMAKEPATH} "${PREFIX}")
set(ENV{QORV_LOCAL_APPDATA} "${WORK_DIR}/appdata")
# Through pkg-config, then through the qmake module. A host's own platform (PLATFORM_LIBDIR)
# has no pkg-config file of ours: the module, with the command interface from where it lies.
set(configs "" "CONFIG+=zemvo_qmake_module")
set(platform_args "")
if(PLATFORM_LIBDIR)
    set(configs "CONFIG+=zemvo_qmake_module")
    string(REPLACE "|" " " platform_include "${PLATFORM_INCLUDE}")
    set(platform_args "LIBS += -L${PLATFORM_LIBDIR}" "INCLUDEPATH += ${platform_include}"
        "QMAKE_RPATHDIR += ${PLATFORM_LIBDIR}")
endif()
foreach(config IN LISTS configs)
    file(REMOVE_RECURSE "${WORK_DIR}/build")
    file(MAKE_DIRECTORY "${WORK_DIR}/build")
    run_step("${QMAKE}" "${SOURCE_DIR}/examples/MinimalHost/MinimalHost.pro" ${config}
        "QMAKE_RPATHDIR += ${PREFIX}/${LIBDIR}" ${platform_args})
    run_step("${MAKE}" -j2)
    run_step("${WORK_DIR}/build/minimal-host" demo 7)
    foreach(expected "component: none" "syncable at version 1: 1" "time stamp: -1"
            "update ran with 1 parameter(s), version 2" "handed over: 1 1")
        string(FIND "${step_output}" "${expected}" position)
        if(position EQUAL -1)
            message(FATAL_ERROR
                "minimal-host (qmake ${config}) did not print '${expected}':\n${step_output}")
        endif()
    endforeach()
endforeach()
