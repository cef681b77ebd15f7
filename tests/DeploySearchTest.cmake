# zemvo_deploy_runtime finds a DLL in the bin/ folder of a CMAKE_PREFIX_PATH entry that no
# target links directly (a Qt of the host's own whose SQLite library lies in another prefix), and
# without that entry fails the install naming the DLL. Two small libraries stand in: one in a
# prefix the host links, the DLL it imports in a prefix of its own.
# A host that imports that DLL itself, too, beside a copy of it in the other library's folder
# (where a library's own folder comes first, as with a host's platform DLL our install deployed
# beside our library) gets it found twice: the same file deploys without a word, a different
# one with a warning that names both.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCONFIG=... -DPREFIX_PATH=a|b -DTOOLCHAIN=...
#         -DQT_MAJOR=... -P DeploySearchTest.cmake
include("${CMAKE_CURRENT_LIST_DIR}/RunStep.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
set(linked "${WORK_DIR}/linked-prefix")
set(other "${WORK_DIR}/other-prefix")

file(WRITE "${WORK_DIR}/libs/dep.cpp"
    "__declspec(dllexport) int ProbeDep() { return 7; }\n")
file(WRITE "${WORK_DIR}/libs/lib.cpp" "__declspec(dllimport) int ProbeDep();\n"
    "__declspec(dllexport) int ProbeLib() { return ProbeDep(); }\n")
file(WRITE "${WORK_DIR}/libs/CMakeLists.txt" "cmake_minimum_required(VERSION 3.16)
project(ProbeLibraries LANGUAGES CXX)
add_library(zemvo_probe_dep SHARED dep.cpp)
add_library(zemvo_probe_lib SHARED lib.cpp)
target_link_libraries(zemvo_probe_lib PRIVATE zemvo_probe_dep)
install(TARGETS zemvo_probe_dep RUNTIME DESTINATION \"${other}/bin\"
    ARCHIVE DESTINATION \"${other}/lib\")
install(TARGETS zemvo_probe_lib RUNTIME DESTINATION \"${linked}/bin\"
    ARCHIVE DESTINATION \"${linked}/lib\")
")
run_step("${CMAKE_COMMAND}" -S "${WORK_DIR}/libs" -B "${WORK_DIR}/libs-build"
    "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" "-DCMAKE_BUILD_TYPE=${CONFIG}")
run_step("${CMAKE_COMMAND}" --build "${WORK_DIR}/libs-build")
run_step("${CMAKE_COMMAND}" --install "${WORK_DIR}/libs-build")

# The host links the library of the prefix LINKED, with IMPORT_DEP also the DLL it imports,
# that one first.
file(WRITE "${WORK_DIR}/host/main.cpp" "__declspec(dllimport) int ProbeLib();
#ifdef PROBE_DEP
__declspec(dllimport) int ProbeDep();
#else
int ProbeDep() { return 7; }
#endif
int main() { return ProbeLib() == 7 && ProbeDep() == 7 ? 0 : 1; }
")
file(WRITE "${WORK_DIR}/host/CMakeLists.txt" "cmake_minimum_required(VERSION 3.21)
project(ProbeHost LANGUAGES CXX)
find_package(Qt${QT_MAJOR} REQUIRED COMPONENTS Sql)
include(\"${SOURCE_DIR}/cmake/ZemvoDeployRuntime.cmake\")
add_executable(probe-host main.cpp)
if(IMPORT_DEP)
    add_library(dep SHARED IMPORTED)
    set_target_properties(dep PROPERTIES
        IMPORTED_LOCATION \"${other}/bin/libzemvo_probe_dep.dll\"
        IMPORTED_IMPLIB \"${other}/lib/libzemvo_probe_dep.dll.a\")
    target_link_libraries(probe-host PRIVATE dep)
    target_compile_definitions(probe-host PRIVATE PROBE_DEP)
endif()
add_library(probe SHARED IMPORTED)
set_target_properties(probe PROPERTIES
    IMPORTED_LOCATION \"\${LINKED}/bin/libzemvo_probe_lib.dll\"
    IMPORTED_IMPLIB \"\${LINKED}/lib/libzemvo_probe_lib.dll.a\")
target_link_libraries(probe-host PRIVATE probe)
install(TARGETS probe-host RUNTIME DESTINATION bin)
zemvo_deploy_runtime(TARGETS probe-host)
")
string(REPLACE "|" ";" prefix_path "${PREFIX_PATH}")
foreach(case found missing)
    set(case_path "${prefix_path}")
    if(case STREQUAL "found")
        list(APPEND case_path "${other}")
    endif()
    set(build "${WORK_DIR}/host-${case}")
    # A list does not survive a command line: the prefixes go in an initial cache.
    file(WRITE "${WORK_DIR}/${case}-cache.cmake"
        "set(CMAKE_PREFIX_PATH \"${case_path}\" CACHE STRING \"\")\n")
    run_step("${CMAKE_COMMAND}" -C "${WORK_DIR}/${case}-cache.cmake" -S "${WORK_DIR}/host"
        -B "${build}" "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" "-DCMAKE_BUILD_TYPE=${CONFIG}"
        "-DZEMVO_QT_MAJOR=${QT_MAJOR}" "-DLINKED=${linked}")
    run_step("${CMAKE_COMMAND}" --build "${build}")
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${build}"
            --prefix "${WORK_DIR}/install-${case}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    # CMake folds a long message at word boundaries, where depends on the paths in it.
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
    if(case STREQUAL "found"
            AND (NOT result EQUAL 0 OR NOT EXISTS "${WORK_DIR}/install-found/bin/libzemvo_probe_dep.dll"))
        message(FATAL_ERROR "the DLL in ${other}/bin was not deployed (${result}):\n${output}")
    endif()
    if(case STREQUAL "missing"
            AND (result EQUAL 0 OR NOT flat MATCHES "not found: libzemvo_probe_dep\\.dll"))
        message(FATAL_ERROR "a DLL found nowhere did not fail the install (${result}):\n${output}")
    endif()
    if(case STREQUAL "found" AND flat MATCHES "zemvo_deploy_runtime:")
        message(FATAL_ERROR "a DLL found once was worth a word:\n${output}")
    endif()
endforeach()

file(WRITE "${WORK_DIR}/twice-cache.cmake" "set(CMAKE_PREFIX_PATH \"${prefix_path}\" CACHE STRING \"\")\n")
foreach(case same differs)
    set(case_linked "${WORK_DIR}/linked-${case}")
    file(COPY "${linked}/" DESTINATION "${case_linked}")
    file(COPY "${other}/bin/libzemvo_probe_dep.dll" DESTINATION "${case_linked}/bin")
    if(case STREQUAL "differs")
        file(APPEND "${case_linked}/bin/libzemvo_probe_dep.dll" "another build")
    endif()
    set(build "${WORK_DIR}/twice-${case}")
    run_step("${CMAKE_COMMAND}" -C "${WORK_DIR}/twice-cache.cmake" -S "${WORK_DIR}/host"
        -B "${build}" "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" "-DCMAKE_BUILD_TYPE=${CONFIG}"
        "-DZEMVO_QT_MAJOR=${QT_MAJOR}" "-DLINKED=${case_linked}" -DIMPORT_DEP=ON)
    run_step("${CMAKE_COMMAND}" --build "${build}")
    run_step("${CMAKE_COMMAND}" --install "${build}" --prefix "${WORK_DIR}/install-twice-${case}")
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${step_output}")
    if(case STREQUAL "same" AND flat MATCHES "zemvo_deploy_runtime:")
        message(FATAL_ERROR "one DLL found twice was worth a word:\n${step_output}")
    endif()
    if(case STREQUAL "differs" AND NOT flat MATCHES
            "zemvo_deploy_runtime: libzemvo_probe_dep\\.dll differs between [^ ]*other-prefix")
        message(FATAL_ERROR "two different DLLs of one name went unmentioned:\n${step_output}")
    endif()
endforeach()
