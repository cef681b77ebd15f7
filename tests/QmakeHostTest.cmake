# Builds hosts with qmake against the installed tree, through its pkg-config file and through
# its qmake module, and runs each with nothing on the loader's path: the two .pro files of
# docs/embedding.md with the README's sample as their main.cpp, both taken from the pages, and
# examples/MinimalHost with the lines docs/embedding.md gives for it (nothing of the platform
# named: the stand-ins beside the service, or a host's own platform in a prefix of its own); a
# process with one Qt, of which the service says nothing. Then the ways that mix the two Qt majors, each either stopped
# before it builds or, once it runs with both Qt's Core libraries loaded, told so by the service:
#   - with CXX and the stand-ins in the prefix, where the other Qt's pkg-config files are
#     installed: the same host compiled and linked by hand against the other Qt and this build;
#   - with OTHER_QMAKE, a qmake of the other Qt major: the host is stopped both ways before it
#     builds, and a host of that major that names our module is refused; in a Qt 5 build it
#     then names our Qt 5 pkg-config files itself, builds and runs.
#   cmake -DQMAKE=... -DMAKE=... -DPKG_CONFIG=... -DSOURCE_DIR=... -DPREFIX=... -DLIBDIR=...
#         -DWORK_DIR=... -DQT_MAJOR=5|6 [-DOTHER_QMAKE=...] [-DCXX=... -DSTANDINS=ON|OFF]
#         -P QmakeHostTest.cmake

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

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ZemvoNames.cmake")
zemvo_names(this_build ${QT_MAJOR})
set(other ${this_build_OTHER_MAJOR})
set(example "${SOURCE_DIR}/examples/MinimalHost/MinimalHost.pro")
set(project "${example}")
set(rpath "QMAKE_RPATHDIR += ${PREFIX}/${LIBDIR}")
# way | environment | qmake arguments
set(ways "pkg-config|PKG_CONFIG_PATH=${PREFIX}/${LIBDIR}/pkgconfig|"
    "module|QMAKEPATH=${PREFIX}|CONFIG+=zemvo_qmake_module")

# Runs the host built in the build folder (its file name given) and checks that each operation
# ran. The service's critical line of two Qt majors: none when mixed is FALSE, else exactly one,
# naming both Core libraries and the Qt to build the service for.
function(run_host host mixed what)
    run_step("${WORK_DIR}/build/${host}" demo 7)
    foreach(expected "component: none" "syncable at version 1: 1" "time stamp: -1"
            "update ran with 1 parameter(s), version 2" "handed over: 1 1")
        string(FIND "${step_output}" "${expected}" position)
        if(position EQUAL -1)
            message(FATAL_ERROR "${host} (${what}) did not print '${expected}':\n${step_output}")
        endif()
    endforeach()
    set(line_start "qorv\\.zemvo\\.localdb: Qt [0-9] and Qt [0-9] in one process")
    string(REGEX MATCHALL "${line_start}" starts "${step_output}")
    list(LENGTH starts count)
    string(REGEX MATCH "${line_start}[^\n]*" said "${step_output}")
    if(NOT mixed AND NOT count EQUAL 0)
        message(FATAL_ERROR "${host} (${what}) holds one Qt, yet the service says:\n${said}")
    elseif(mixed AND NOT count EQUAL 1)
        message(FATAL_ERROR "${host} (${what}) holds both Qt's Core libraries; the service said "
            "${count} times that it does:\n${step_output}")
    endif()
    foreach(expected "libQt${QT_MAJOR}Core.so.${QT_MAJOR}" "libQt${other}Core.so.${other}"
            "-DZEMVO_QT_MAJOR=${other}")
        string(FIND "${said}" "${expected}" position)
        if(mixed AND position EQUAL -1)
            message(FATAL_ERROR "${host} (${what}): the service's line names no '${expected}':\n"
                "${said}")
        endif()
    endforeach()
endfunction()

# Runs qmake for one way in a fresh build folder, on the example with its switch and the RPATH,
# then any further arguments; or, after PROJECT, on another project file as it stands. Leaves
# its result and output in the caller's qmake_result and qmake_output.
function(run_qmake qmake way)
    string(REGEX MATCH "^[^|]*\\|([^|]*)\\|(.*)$" way "${way}")
    set(environment "${CMAKE_MATCH_1}")
    set(arguments "${project}" ${CMAKE_MATCH_2} "${rpath}" ${ARGN})
    if(ARGV2 STREQUAL "PROJECT")
        set(arguments "${ARGV3}")
    endif()
    file(REMOVE_RECURSE "${WORK_DIR}/build")
    file(MAKE_DIRECTORY "${WORK_DIR}/build")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "${environment}" "${qmake}" ${arguments}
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
    run_host(minimal-host FALSE "qmake, ${name}")
endforeach()

# The page's hosts: the README's sample, built by the .pro of each way.
include("${CMAKE_CURRENT_LIST_DIR}/DocBlock.cmake")
doc_block(sample "${SOURCE_DIR}/README.md" cpp "ZemvoLocalDbService::Get()")
set(page_marker_pkg-config "PKGCONFIG +=")
set(page_marker_module "QT = core ZemvoLocalDbService")
foreach(way IN LISTS ways)
    string(REGEX REPLACE "\\|.*" "" name "${way}")
    doc_block(pro "${SOURCE_DIR}/docs/embedding.md" qmake "${page_marker_${name}}")
    string(REPLACE "P/lib" "${PREFIX}/${LIBDIR}" pro "${pro}")
    # The module's line names Qt 5's module; a Qt 6 host changes that name alone.
    string(REPLACE "QT = core ZemvoLocalDbService " "QT = core ${this_build_QMAKE_MODULE} "
        pro "${pro}")
    set(host "${WORK_DIR}/page-host-${name}")
    file(WRITE "${host}/my-host.pro" "${pro}")
    file(WRITE "${host}/main.cpp" "${sample}")
    run_qmake("${QMAKE}" "${way}" PROJECT "${host}/my-host.pro")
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

# By hand, as a Makefile of the host's would: the other Qt's flags from pkg-config, ours and the
# stand-ins' from the prefix. The host's code needs the other Qt, the service its own.
if(CXX AND STANDINS)
    execute_process(COMMAND "${PKG_CONFIG}" --cflags --libs Qt${other}Core Qt${other}Sql
        RESULT_VARIABLE result OUTPUT_VARIABLE other_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(result EQUAL 0)
        separate_arguments(other_flags UNIX_COMMAND "${other_flags}")
        file(REMOVE_RECURSE "${WORK_DIR}/build")
        file(MAKE_DIRECTORY "${WORK_DIR}/build")
        run_step("${CXX}" -std=c++17 -fPIC "-I${PREFIX}/include"
            "${SOURCE_DIR}/examples/MinimalHost/main.cpp" -o hand-linked-host
            "-L${PREFIX}/${LIBDIR}" "-Wl,-rpath,${PREFIX}/${LIBDIR}"
            -l${this_build_LIBRARY} -lQorv.Core -lNorqCommandInterface ${other_flags})
        run_host(hand-linked-host TRUE "linked by hand with Qt ${other}")
    else()
        message(STATUS "QMAKE-HOST-TEST-SKIPPED: no pkg-config files of Qt ${other}")
    endif()
elseif(CXX)
    message(STATUS "QMAKE-HOST-TEST-SKIPPED: no host linked by hand, the platform lies elsewhere")
endif()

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
# A host of the other major that names our module is refused with the text of
# cmake/ZemvoNames.cmake; the example, which names the module and the pkg-config file of its own
# major, finds neither here.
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

set(project "${example}")

# A Qt 6 host that names a Qt 5 build's pkg-config file itself, -qt5 or the name from before,
# builds: pkg-config cannot tell. Its compiler sees the Qt 5 include folders first, and with
# --as-needed (which Debian's gcc passes) the linker then drops Qt 6 and the host runs as a
# Qt 5 program; linked with every library it names, the linker's own default, it holds both.
if(QT_MAJOR EQUAL 5)
    foreach(name QorvZemvoLocalDbService-qt5 QorvZemvoLocalDbService)
        run_qmake("${OTHER_QMAKE}" "pkg-config|PKG_CONFIG_PATH=${PREFIX}/${LIBDIR}/pkgconfig|"
            -after "PKGCONFIG = ${name}" "QMAKE_LFLAGS += -Wl,--no-as-needed")
        if(NOT qmake_result EQUAL 0)
            message(FATAL_ERROR "qmake of Qt ${other} (${name}) failed:\n${qmake_output}")
        endif()
        run_step("${MAKE}" -j2)
        run_host(minimal-host TRUE "qmake of Qt ${other}, PKGCONFIG = ${name}")
    endforeach()
endif()
