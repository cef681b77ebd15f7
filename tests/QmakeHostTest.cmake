# Builds examples/MinimalHost with qmake against the installed tree, through its pkg-config
# file and through its qmake module, with the lines docs/embedding.md gives a host (nothing of
# the platform named: the stand-ins beside the service, or a host's own platform in a prefix of
# its own), and runs it each time with nothing on the loader's path. With OTHER_QMAKE, a qmake
# of the other Qt major, the same host is stopped both ways before it builds, and a host of that
# major that names our module is refused.
#   cmake -DQMAKE=... -DMAKE=... -DPKG_CONFIG=... -DSOURCE_DIR=... -DPREFIX=... -DLIBDIR=...
#         -DWORK_DIR=... -DQT_MAJOR=5|6 [-DOTHER_QMAKE=...] -P QmakeHostTest.cmake

include("${CMAKE_CURRENT_LIST_DIR}/RunStep.cmake")
set(RUN_STEP_DIRECTORY "${WORK_DIR}/build")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/appdata")
set(ENV{PKG_CONFIG} "${PKG_CONFIG}")
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{QMAKEPATH})
# A qmake host compiles with its mkspec's compiler. A CXX left in the environment by a clang
# build of this tree makes Debian's qmake probe that one instead, and the probe fails.
unset(ENV{CC})
unset(ENV{CXX})
set(ENV{QORV_LOCAL_APPDATA} "${WORK_DIR}/appdata")

set(project "${SOURCE_DIR}/examples/MinimalHost/MinimalHost.pro")
set(rpath "QMAKE_RPATHDIR += ${PREFIX}/${LIBDIR}")
# way | environment | qmake arguments
set(ways "pkg-config|PKG_CONFIG_PATH=${PREFIX}/${LIBDIR}/pkgconfig|"
    "module|QMAKEPATH=${PREFIX}|CONFIG+=zemvo_qmake_module")

# Runs qmake for one way in a fresh build folder; leaves its result and output in the caller's
# qmake_result and qmake_output.
function(run_qmake qmake way)
    string(REGEX MATCH "^[^|]*\\|([^|]*)\\|(.*)$" way "${way}")
    set(environment "${CMAKE_MATCH_1}")
    set(config "${CMAKE_MATCH_2}")
    file(REMOVE_RECURSE "${WORK_DIR}/build")
    file(MAKE_DIRECTORY "${WORK_DIR}/build")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "${environment}"
            "${qmake}" "${project}" ${config} "${rpath}"
        WORKING_DIRECTORY "${WORK_DIR}/build"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(qmake_result "${result}" PARENT_SCOPE)
    set(qmake_output "${output}" PARENT_SCOPE)
endfunction()

foreach(way IN LISTS ways)
    string(REGEX REPLACE "\\|.*" "" name "${way}")
    run_qmake("${QMAKE}" "${way}")
    if(NOT qmake_result EQUAL 0)
        message(FATAL_ERROR "qmake (${name}) failed:\n${qmake_output}")
    endif()
    run_step("${MAKE}" -j2)
    run_step("${WORK_DIR}/build/minimal-host" demo 7)
    foreach(expected "component: none" "syncable at version 1: 1" "time stamp: -1"
            "update ran with 1 parameter(s), version 2" "handed over: 1 1")
        string(FIND "${step_output}" "${expected}" position)
        if(position EQUAL -1)
            message(FATAL_ERROR
                "minimal-host (qmake, ${name}) did not print '${expected}':\n${step_output}")
        endif()
    endforeach()
endforeach()

if(NOT OTHER_QMAKE)
    return()
endif()
execute_process(COMMAND "${OTHER_QMAKE}" -query QT_VERSION
    RESULT_VARIABLE result OUTPUT_VARIABLE other_version OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0 OR NOT other_version MATCHES "^([0-9]+)\\."
        OR CMAKE_MATCH_1 EQUAL QT_MAJOR)
    message(STATUS "QMAKE-HOST-TEST-SKIPPED: ${OTHER_QMAKE} is not a qmake of the other Qt")
    return()
endif()
set(other ${CMAKE_MATCH_1})
# A host of the other major that names our module is refused with the text of
# cmake/ZemvoNames.cmake; the example, which names the module and the pkg-config file of its own
# major, finds neither here.
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ZemvoNames.cmake")
zemvo_names(this_build ${QT_MAJOR})
zemvo_names(other_build ${other})
zemvo_qt_major_refusal(refusal ${QT_MAJOR} ${other} "${PREFIX}"
    "QT += ${other_build_QMAKE_MODULE}")
set(reason_pkg-config "${other_build_PKGCONFIG} development package not found")
set(reason_module "Unknown module(s) in QT: ${other_build_QMAKE_MODULE}")
set(reason_ours "${refusal}")
file(WRITE "${WORK_DIR}/ours/ours.pro" "QT += ${this_build_QMAKE_MODULE}\nSOURCES += main.cpp\n")
list(APPEND ways "ours|QMAKEPATH=${PREFIX}|")
foreach(way IN LISTS ways)
    string(REGEX REPLACE "\\|.*" "" name "${way}")
    if(name STREQUAL "ours")
        set(project "${WORK_DIR}/ours/ours.pro")
    endif()
    run_qmake("${OTHER_QMAKE}" "${way}")
    string(FIND "${qmake_output}" "${reason_${name}}" position)
    if(qmake_result EQUAL 0 OR position EQUAL -1)
        message(FATAL_ERROR "a Qt ${other} host (${name}) is not stopped with "
            "'${reason_${name}}' (${qmake_result}):\n${qmake_output}")
    endif()
endforeach()
