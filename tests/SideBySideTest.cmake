# A Qt 5 build and a Qt 6 build of the service installed into one prefix, as a distribution
# ships both: BUILD_DIR (this tree, Qt 6) and a Qt 5 build of the same source made here. Each
# installs Runtime, Development and Program into the shared prefix, the Qt 5 build first (the
# order in which the Qt 6 build once overwrote it); their stand-ins, built against each one's Qt,
# stand for two hosts' platforms and go into a prefix each. Then:
#   - a file both install at one path is the same file from both (the shared headers), and each
#     build's names (cmake/ZemvoNames.cmake) are there, its library with its own SONAME;
#   - a Qt 5 host and a Qt 6 host (tests/LoadedLibrariesHost.cpp), each found by its major's
#     package, build, look up a component of the sample library and hold only their own Qt and
#     their own build of the service (the SQLite driver of their Qt among it);
#   - each major's installed program runs with its own Qt.
# The platforms are on the loader's path, as a host deploys its own; ours is found through the
# RPATH.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DWORK_DIR=... -DAPPDATA=<sample app data>
#         -DOBJDUMP=... [-DCONFIG=...] [-DPREFIX_PATH=a|b] [-DCXX_COMPILER=...]
#         -P SideBySideTest.cmake
include("${CMAKE_CURRENT_LIST_DIR}/InstallTestCommon.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ZemvoNames.cmake")

set(prefix "${WORK_DIR}/prefix")
set(qt5_build "${WORK_DIR}/qt5-build")
string(REPLACE "|" ";" prefix_path "${PREFIX_PATH}")
set(compiler_args "")
if(CXX_COMPILER)
    set(compiler_args "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
endif()
# Where there is no Qt 5 to build with, nothing to show.
file(WRITE "${WORK_DIR}/qt5-probe/CMakeLists.txt" "cmake_minimum_required(VERSION 3.16)\n"
    "project(Qt5Probe LANGUAGES CXX)\nfind_package(Qt5 5.15 REQUIRED COMPONENTS Core Sql)\n")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DCMAKE_PREFIX_PATH=${prefix_path}" ${compiler_args}
        -S "${WORK_DIR}/qt5-probe" -B "${WORK_DIR}/qt5-probe/build"
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
    message(STATUS "SIDE-BY-SIDE-TEST-SKIPPED: no Qt 5 here")
    return()
endif()
file(WRITE "${WORK_DIR}/qt5-cache.cmake"
    "set(CMAKE_PREFIX_PATH \"${prefix_path}\" CACHE STRING \"\")\n"
    "set(CMAKE_BUILD_TYPE \"${CONFIG}\" CACHE STRING \"\")\n"
    "set(ZEMVO_QT_MAJOR 5 CACHE STRING \"\")\n"
    "set(ZEMVO_BUILD_TESTS OFF CACHE BOOL \"\")\n"
    "set(ZEMVO_BUILD_BENCHMARKS OFF CACHE BOOL \"\")\n")
run_step("${CMAKE_COMMAND}" -C "${WORK_DIR}/qt5-cache.cmake" ${compiler_args}
    -S "${SOURCE_DIR}" -B "${qt5_build}")
run_step("${CMAKE_COMMAND}" --build "${qt5_build}" --parallel 2 ${config_args})

#   install_into(<build> <Qt major>): ours into the shared prefix, the stand-ins into their own.
function(install_into build major)
    foreach(component Runtime Development Program)
        run_step("${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}"
            --component ${component} ${config_args})
    endforeach()
    run_step("${CMAKE_COMMAND}" --install "${build}" --prefix "${WORK_DIR}/platform-qt${major}"
        --component StandIns ${config_args})
endfunction()

install_into("${qt5_build}" 5)
file(GLOB_RECURSE qt5_files LIST_DIRECTORIES false RELATIVE "${prefix}" "${prefix}/*")
foreach(file IN LISTS qt5_files)
    file(SHA256 "${prefix}/${file}" "qt5_hash_${file}")
endforeach()
install_into("${BUILD_DIR}" 6)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${prefix}" "${prefix}/*")

# What the Qt 6 build installed at a path the Qt 5 build had used must be what was there.
set(differing "")
foreach(component Runtime Development Program)
    file(STRINGS "${BUILD_DIR}/install_manifest_${component}.txt" installed)
    foreach(path IN LISTS installed)
        file(RELATIVE_PATH file "${prefix}" "${path}")
        if(DEFINED "qt5_hash_${file}")
            file(SHA256 "${path}" hash)
            if(NOT hash STREQUAL "${qt5_hash_${file}}")
                list(APPEND differing "${file}")
            endif()
        endif()
    endforeach()
endforeach()
if(differing)
    list(JOIN differing "\n  " listed)
    message(FATAL_ERROR "the Qt 6 build replaced what the Qt 5 build installed:\n  ${listed}")
endif()

foreach(major 5 6)
    zemvo_names(name ${major})
    set(library "lib/lib${name_LIBRARY}.so.1")
    foreach(expected "${library}" "lib/lib${name_LIBRARY}.so"
            "lib/cmake/${name_PACKAGE}/${name_PACKAGE}Config.cmake"
            "lib/pkgconfig/${name_PKGCONFIG}.pc" "mkspecs/modules/qt_${name_QMAKE_MODULE}.pri"
            "mkspecs/features/${name_QMAKE_FEATURE}.prf" "bin/${name_PROGRAM}")
        if(NOT EXISTS "${prefix}/${expected}")
            message(FATAL_ERROR "no ${expected} of the Qt ${major} build in ${prefix}: ${files}")
        endif()
    endforeach()
    execute_process(COMMAND "${OBJDUMP}" -p "${prefix}/${library}"
        OUTPUT_VARIABLE headers RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT headers MATCHES "SONAME +([^\n]+)")
        message(FATAL_ERROR "no SONAME in ${library}:\n${headers}")
    endif()
    string(STRIP "${CMAKE_MATCH_1}" soname)
    if(NOT soname STREQUAL "lib${name_LIBRARY}.so.1")
        message(FATAL_ERROR "${library} has the SONAME ${soname}")
    endif()
    set(soname_${major} "${soname}")
endforeach()

# Each host as a host writes it: the package of its Qt major, and the target it links.
set(host_source "${WORK_DIR}/host")
file(WRITE "${host_source}/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.16)
project(SideBySideHost LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(${HOST_PACKAGE} CONFIG REQUIRED)
add_executable(host "${HOST_SOURCE}")
target_link_libraries(host PRIVATE Qorv::ZemvoLocalDbService)
]=])
set(ENV{QORV_LOCAL_APPDATA} "${APPDATA}")
unset(ENV{QT_PLUGIN_PATH})
foreach(major 5 6)
    zemvo_names(name ${major})
    set(other ${name_OTHER_MAJOR})
    zemvo_names(other_name ${other})
    set(platform "${WORK_DIR}/platform-qt${major}")
    set(build "${WORK_DIR}/host-qt${major}")
    file(WRITE "${WORK_DIR}/host-qt${major}-cache.cmake"
        "set(CMAKE_PREFIX_PATH \"${prefix};${platform};${prefix_path}\" CACHE STRING \"\")\n"
        "set(CMAKE_BUILD_TYPE \"${CONFIG}\" CACHE STRING \"\")\n")
    run_step("${CMAKE_COMMAND}" -C "${WORK_DIR}/host-qt${major}-cache.cmake" ${compiler_args}
        "-DHOST_PACKAGE=${name_PACKAGE}"
        "-DHOST_SOURCE=${CMAKE_CURRENT_LIST_DIR}/LoadedLibrariesHost.cpp"
        -S "${host_source}" -B "${build}")
    run_step("${CMAKE_COMMAND}" --build "${build}" ${config_args})

    # The host's platform on the loader's path, ours through the RPATH alone.
    file(GLOB platform_libdir "${platform}/lib*")
    set(ENV{LD_LIBRARY_PATH} "${platform_libdir}")
    run_step("${build}/host" demo 7)
    if(NOT step_output MATCHES "component: 3\n")
        message(FATAL_ERROR "the Qt ${major} host did not find the component:\n${step_output}")
    endif()
    foreach(wanted "/libQt${major}Core\\.so\\.${major}" "/libQt${major}Sql\\.so\\.${major}"
            "/sqldrivers/libqsqlite\\.so" "${prefix}/lib/lib${name_LIBRARY}\\.so\\.1")
        if(NOT step_output MATCHES "loaded: [^\n]*${wanted}")
            message(FATAL_ERROR "the Qt ${major} host did not load ${wanted}:\n${step_output}")
        endif()
    endforeach()
    string(REPLACE "." "\\." other_library "${other_name_LIBRARY}")
    foreach(unwanted "/libQt${other}[A-Za-z]*\\.so" "/lib${other_library}\\.so")
        if(step_output MATCHES "loaded: ([^\n]*${unwanted}[^\n]*)")
            message(FATAL_ERROR "the Qt ${major} host loaded ${CMAKE_MATCH_1}:\n${step_output}")
        endif()
    endforeach()
    string(REGEX MATCHALL "loaded: [^\n]*(libQt|ZemvoLocalDbService|sqldrivers)[^\n]*" loaded_${major}
        "${step_output}")

    run_step("${prefix}/bin/${name_PROGRAM}" --version)
    if(NOT step_output MATCHES "\nQt ${major}\\.")
        message(FATAL_ERROR "${name_PROGRAM} runs with another Qt:\n${step_output}")
    endif()
endforeach()
unset(ENV{LD_LIBRARY_PATH})

list(JOIN files "\n  " listed)
message(STATUS "one prefix, both builds:\n  ${listed}")
message(STATUS "SONAMEs: ${soname_5}, ${soname_6}")
foreach(major 5 6)
    list(JOIN loaded_${major} "\n  " listed)
    message(STATUS "the Qt ${major} host:\n  ${listed}")
endforeach()
