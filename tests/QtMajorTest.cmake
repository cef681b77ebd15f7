# The installed package refuses a project of the other Qt major that names it, at configure
# time, with the message of cmake/ZemvoNames.cmake, which names the other major's package; a
# project of its own major finds it. The project tells its Qt by QT_VERSION_MAJOR or by the Qt
# targets it has already found (that case is skipped where the other Qt is not installed).
#   cmake -DPREFIX=... -DWORK_DIR=... -DQT_MAJOR=5|6 [-DPREFIX_PATH=a|b] [-DTOOLCHAIN=...]
#         [-DCXX_COMPILER=...] -P QtMajorTest.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ZemvoNames.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
zemvo_names(name ${QT_MAJOR})
set(other ${name_OTHER_MAJOR})
zemvo_names(other_name ${other})
file(GLOB package_dir "${PREFIX}/lib*/cmake/${name_PACKAGE}")
zemvo_qt_major_refusal(refusal ${QT_MAJOR} ${other} "${package_dir}"
    "find_package(${other_name_PACKAGE})")
include("${CMAKE_CURRENT_LIST_DIR}/HostInitialCache.cmake")
string(REPLACE "|" ";" prefix_path "${PREFIX};${PREFIX_PATH}")
write_host_initial_cache("${WORK_DIR}/initial-cache.cmake" "${prefix_path}")
file(WRITE "${WORK_DIR}/source/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.16)
project(QtMajorProbe LANGUAGES CXX)
if(PROBE_BY STREQUAL "targets")
    find_package(Qt${PROBE_MAJOR} QUIET COMPONENTS Core)
    if(NOT Qt${PROBE_MAJOR}_FOUND)
        message(STATUS "no Qt ${PROBE_MAJOR} here")
        return()
    endif()
else()
    set(QT_VERSION_MAJOR ${PROBE_MAJOR})
endif()
find_package(${PROBE_PACKAGE} CONFIG REQUIRED)
]=])

set(skipped "")
foreach(case "variable;${other};refused" "targets;${other};refused" "variable;${QT_MAJOR};found")
    list(GET case 0 by)
    list(GET case 1 major)
    list(GET case 2 expected)
    set(build "${WORK_DIR}/${by}-${major}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -C "${WORK_DIR}/initial-cache.cmake"
            -DPROBE_BY=${by} -DPROBE_MAJOR=${major} -DPROBE_PACKAGE=${name_PACKAGE}
            -S "${WORK_DIR}/source" -B "${build}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    # CMake folds a long message at word boundaries, where depends on the paths in it.
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
    if(output MATCHES "no Qt ${major} here")
        list(APPEND skipped "${by} ${major}")
    elseif(expected STREQUAL "found" AND NOT result EQUAL 0)
        message(FATAL_ERROR "a Qt ${major} project (${by}) does not find the package:\n${output}")
    elseif(expected STREQUAL "refused" AND result EQUAL 0)
        message(FATAL_ERROR "a Qt ${major} project (${by}) takes the Qt ${QT_MAJOR} package:\n"
            "${output}")
    elseif(expected STREQUAL "refused")
        string(FIND "${flat}" "${refusal}" position)
        if(position EQUAL -1)
            message(FATAL_ERROR "a Qt ${major} project (${by}) is refused without the reason "
                "'${refusal}':\n${output}")
        endif()
    endif()
endforeach()
if(skipped)
    message(STATUS "QT-MAJOR-TEST-SKIPPED: ${skipped}")
endif()
