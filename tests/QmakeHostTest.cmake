# Builds hosts with qmake against the installed tree, through its pkg-config file and through
# its qmake module, and runs each with nothing on the loader's path: the two .pro files of
# docs/embedding.md with the README's sample as their main.cpp, both taken from the pages, and
# examples/MinimalHost with the lines docs/embedding.md gives for it (nothing of the platform
# named: the stand-ins beside the service, or a host's own platform in a prefix of its own). With OTHER_QMAKE, a qmake
# of the other Qt major, the same host is stopped both ways before it builds.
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

# Runs qmake for one way in a fresh build folder, on the example with its switch and the RPATH
# or, given, on another project as it stands; leaves its result and output in the caller's
# qmake_result and qmake_output.
function(run_qmake qmake way)
    string(REGEX MATCH "^[^|]*\\|([^|]*)\\|(.*)$" way "${way}")
    set(environment "${CMAKE_MATCH_1}")
    set(arguments "${project}" ${CMAKE_MATCH_2} "${rpath}")
    if(ARGN)
        set(arguments ${ARGN})
    endif()
    file(REMOVE_RECURSE "${WORK_DIR}/build")
    file(MAKE_DIRECTORY "${WORK_DIR}/build")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "${environment}" "${qmake}" ${arguments}
        WORKING_DIRECTORY "${WORK_DIR}/build"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(qmake_result "${result}" PARENT_SCOPE)
    set(qmake_output "${output}" PARENT_SCOPE)
endfunction()

# The page's hosts: the README's sample, built by the .pro of each way.
include("${CMAKE_CURRENT_LIST_DIR}/DocBlock.cmake")
doc_block(sample "${SOURCE_DIR}/README.md" cpp "ZemvoLocalDbService::Get()")
set(page_marker_pkg-config "PKGCONFIG +=")
set(page_marker_module "QT = core ZemvoLocalDbService")
foreach(way IN LISTS ways)
    string(REGEX REPLACE "\\|.*" "" name "${way}")
    doc_block(pro "${SOURCE_DIR}/docs/embedding.md" qmake "${page_marker_${name}}")
    string(REPLACE "P/lib" "${PREFIX}/${LIBDIR}" pro "${pro}")
    set(host "${WORK_DIR}/page-host-${name}")
    file(WRITE "${host}/my-host.pro" "${pro}")
    file(WRITE "${host}/main.cpp" "${sample}")
    run_qmake("${QMAKE}" "${way}" "${host}/my-host.pro")
    if(NOT qmake_result EQUAL 0)
        message(FATAL_ERROR "qmake (the page's ${name} host) failed:\n${qmake_output}")
    endif()
    run_step("${MAKE}" -j2)
    run_step("${WORK_DIR}/build/my-host")
    string(FIND "${step_output}" "time stamp file not exist" position)
    if(position EQUAL -1)
        message(FATAL_ERROR "the page's ${name} host did not report the time stamp:\n${step_output}")
    endif()
endforeach()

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
# The module names the reason; pkg-config has no file of the other major's name to give.
set(reason_pkg-config "QorvZemvoLocalDbService-qt${other} development package not found")
string(CONCAT reason_module "is a build for Qt ${QT_MAJOR}, this project uses Qt ${other}: "
    "build the service with -DZEMVO_QT_MAJOR=${other}")
foreach(way IN LISTS ways)
    string(REGEX REPLACE "\\|.*" "" name "${way}")
    run_qmake("${OTHER_QMAKE}" "${way}")
    string(FIND "${qmake_output}" "${reason_${name}}" position)
    if(qmake_result EQUAL 0 OR position EQUAL -1)
        message(FATAL_ERROR "a Qt ${other} host (${name}) is not stopped with "
            "'${reason_${name}}' (${qmake_result}):\n${qmake_output}")
    endif()
endforeach()
