# A host's platform in one prefix, the service in another: builds the sources of
# tests/host-platform with the platform lines of docs/embedding.md, taken from the page (its
# package written by cmake/QorvPlatformPackage.cmake), and installs it into one, builds the project against it (ZEMVO_PLATFORM_STANDINS=OFF, no tests)
# and installs it into the other, then runs the installed program with nothing on the loader's
# path: the program and the library find the platform through their RPATH. Then builds a host
# that links the service alone (tests/PathProbe.cpp) against the two prefixes and runs it so:
# the program links every platform library itself, a host need not, and a host's RUNPATH serves
# only what the host itself loads, so that one shows the library's own RUNPATH.
# Then a host as the README writes one, from the README's own text: its sample program as it
# stands with its CMake lines (its RPATH among them), once against both installed prefixes and once adding this
# tree with add_subdirectory beside the platform's package (IMPORTED targets), each installed
# into a prefix of its own and run from there, again with nothing on the loader's path.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... [-DCONFIG=...] [-DPREFIX_PATH=a|b]
#         [-DCXX_COMPILER=...] [-DQT_MAJOR=...] -P TwoPrefixTest.cmake

include("${CMAKE_CURRENT_LIST_DIR}/RunStep.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/DocBlock.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ZemvoNames.cmake")
zemvo_names(name "${QT_MAJOR}")

file(REMOVE_RECURSE "${WORK_DIR}")
# CMake gives an installed library the folders it was linked from as its RPATH only where they
# lie outside the source and the build tree (INSTALL_RPATH_USE_LINK_PATH), as a host's platform
# does: this one goes into a folder of the system's temporary one, not below WORK_DIR, which is
# inside this tree.
set(temp "$ENV{TMPDIR}")
if(NOT temp)
    set(temp /tmp)
endif()
string(MD5 key "${WORK_DIR}")
set(platform_prefix "${temp}/zemvo-two-prefixes-${key}")
file(REMOVE_RECURSE "${platform_prefix}")
set(service_prefix "${WORK_DIR}/service")
set(compiler_args "")
if(CXX_COMPILER)
    set(compiler_args "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
endif()

set(platform_source "${WORK_DIR}/platform-source")
doc_platform("${platform_source}" "${SOURCE_DIR}" ${QT_MAJOR})
run_step("${CMAKE_COMMAND}" -S "${platform_source}" -B "${WORK_DIR}/platform-build"
    "-DCMAKE_BUILD_TYPE=${CONFIG}" ${compiler_args})
run_step("${CMAKE_COMMAND}" --build "${WORK_DIR}/platform-build" --parallel 2)
run_step("${CMAKE_COMMAND}" --install "${WORK_DIR}/platform-build" --prefix "${platform_prefix}")

string(REPLACE "|" ";" prefix_path "${PREFIX_PATH}")
list(APPEND prefix_path "${platform_prefix}")
file(WRITE "${WORK_DIR}/initial-cache.cmake"
    "set(CMAKE_PREFIX_PATH \"${prefix_path}\" CACHE STRING \"\")\n"
    "set(CMAKE_BUILD_TYPE \"${CONFIG}\" CACHE STRING \"\")\n"
    "set(ZEMVO_QT_MAJOR \"${QT_MAJOR}\" CACHE STRING \"\")\n"
    "set(ZEMVO_PLATFORM_STANDINS OFF CACHE BOOL \"\")\n"
    "set(ZEMVO_BUILD_TESTS OFF CACHE BOOL \"\")\n"
    "set(ZEMVO_BUILD_BENCHMARKS OFF CACHE BOOL \"\")\n")
run_step("${CMAKE_COMMAND}" -C "${WORK_DIR}/initial-cache.cmake" ${compiler_args}
    -S "${SOURCE_DIR}" -B "${WORK_DIR}/service-build")
run_step("${CMAKE_COMMAND}" --build "${WORK_DIR}/service-build" --parallel 2)
run_step("${CMAKE_COMMAND}" --install "${WORK_DIR}/service-build" --prefix "${service_prefix}")

file(GLOB platform_files "${service_prefix}/lib*/*Qorv.Core*" "${service_prefix}/lib*/*Norq*")
if(platform_files)
    message(FATAL_ERROR "platform libraries in the service's prefix: ${platform_files}")
endif()

unset(ENV{LD_LIBRARY_PATH})
file(MAKE_DIRECTORY "${WORK_DIR}/appdata")
run_step("${service_prefix}/bin/${name_PROGRAM}" --appdata "${WORK_DIR}/appdata" --json sync)
string(FIND "${step_output}" "\"handedOver\":true" position)
if(position EQUAL -1)
    message(FATAL_ERROR "the installed ${name_PROGRAM} did not hand over:\n${step_output}")
endif()

set(host_dir "${WORK_DIR}/service-only-host")
file(WRITE "${host_dir}/CMakeLists.txt"
    "cmake_minimum_required(VERSION 3.16)\n"
    "project(ServiceOnlyHost LANGUAGES CXX)\n"
    "set(CMAKE_CXX_STANDARD 17)\n"
    "find_package(${name_PACKAGE} CONFIG REQUIRED)\n"
    "find_package(Threads REQUIRED)\n"
    "add_executable(service-only-host \"${SOURCE_DIR}/tests/PathProbe.cpp\")\n"
    "target_link_libraries(service-only-host PRIVATE Qorv::ZemvoLocalDbService Threads::Threads)\n")
set(host_prefix_path "${service_prefix};${prefix_path}")
file(WRITE "${WORK_DIR}/service-only-cache.cmake"
    "set(CMAKE_PREFIX_PATH \"${host_prefix_path}\" CACHE STRING \"\")\n"
    "set(CMAKE_BUILD_TYPE \"${CONFIG}\" CACHE STRING \"\")\n")
run_step("${CMAKE_COMMAND}" -C "${WORK_DIR}/service-only-cache.cmake" ${compiler_args}
    -S "${host_dir}" -B "${host_dir}/build")
run_step("${CMAKE_COMMAND}" --build "${host_dir}/build" --parallel 2)
set(ENV{QORV_LOCAL_APPDATA} "${WORK_DIR}/appdata")
run_step("${host_dir}/build/service-only-host" component demo X)
string(STRIP "${step_output}" answer)
if(NOT answer STREQUAL "none")
    message(FATAL_ERROR "the host that links the service alone did not answer:\n${step_output}")
endif()

# The README's host, its sample as it stands.
set(readme "${SOURCE_DIR}/README.md")
doc_block(sample "${readme}" cpp "ZemvoLocalDbService::Get()")
doc_block(package_lines "${readme}" cmake "find_package(QorvZemvoLocalDbService")
doc_for_qt(package_lines ${QT_MAJOR})
# The README's line names Qt 5's package; a Qt 6 host changes that name alone.
string(REPLACE "find_package(QorvZemvoLocalDbService " "find_package(${name_PACKAGE} "
    package_lines "${package_lines}")
doc_block(subdirectory_lines "${readme}" cmake "add_subdirectory(")
set(host_source "${WORK_DIR}/readme-host")
file(WRITE "${host_source}/main.cpp" "${sample}")
file(MAKE_DIRECTORY "${host_source}/third_party")
file(CREATE_LINK "${SOURCE_DIR}" "${host_source}/third_party/ZemvoLocalDbService" SYMBOLIC)
# The host's settings; ZEMVO_PLATFORM_STANDINS is left to the README's lines.
file(WRITE "${WORK_DIR}/host-cache.cmake"
    "set(CMAKE_PREFIX_PATH \"${service_prefix};${prefix_path}\" CACHE STRING \"\")\n"
    "set(CMAKE_BUILD_TYPE \"${CONFIG}\" CACHE STRING \"\")\n"
    "set(ZEMVO_QT_MAJOR \"${QT_MAJOR}\" CACHE STRING \"\")\n")

#   readme_host(<name> <CMake lines that bring the service>): builds the host, installs it into
#   a prefix of its own and runs it there.
function(readme_host name service_lines)
    file(WRITE "${host_source}/CMakeLists.txt"
        "cmake_minimum_required(VERSION 3.16)\n"
        "project(ReadmeHost LANGUAGES CXX)\n"
        "set(CMAKE_CXX_STANDARD 17)\n"
        "add_executable(my-host main.cpp)\n"
        "${service_lines}"
        "install(TARGETS my-host RUNTIME DESTINATION bin)\n")
    set(build "${WORK_DIR}/${name}-build")
    set(prefix "${WORK_DIR}/${name}")
    run_step("${CMAKE_COMMAND}" -C "${WORK_DIR}/host-cache.cmake" ${compiler_args}
        -S "${host_source}" -B "${build}")
    run_step("${CMAKE_COMMAND}" --build "${build}" --parallel 2)
    run_step("${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}")
    # From its prefix alone, the build tree out of reach.
    file(RENAME "${build}" "${build}-away")
    set(ENV{QORV_LOCAL_APPDATA} "${WORK_DIR}/appdata")
    run_step("${prefix}/bin/my-host")
    string(FIND "${step_output}" "time stamp file not exist" position)
    if(position EQUAL -1)
        message(FATAL_ERROR "the ${name} did not report the time stamp:\n${step_output}")
    endif()
endfunction()

readme_host(package-host "${package_lines}")
# The platform's package defines the four targets as IMPORTED ones in the host's folder.
readme_host(subdirectory-host
    "find_package(QorvPlatform CONFIG REQUIRED)\n${subdirectory_lines}")
file(REMOVE_RECURSE "${platform_prefix}")
