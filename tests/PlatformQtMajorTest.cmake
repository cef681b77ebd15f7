# A host's platform that links the other Qt major is refused at configure time, with a message
# that names the platform's library, what it links and the Qt to build the service for: by this
# tree built against it as a QorvPlatform package (the other Qt in a library's link interface,
# in its private shared dependencies, or as a Qt library's file), by this tree added to a host's
# build beside the host's own targets, and with PREFIX by the installed package. The platform's
# libraries are never built: configuring is enough. A platform of this build's Qt is taken.
# Every case is skipped where the other Qt is not installed.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DQT_MAJOR=5|6 [-DPREFIX=...] [-DPREFIX_PATH=a|b]
#         [-DTOOLCHAIN=...] [-DCXX_COMPILER=...] -P PlatformQtMajorTest.cmake
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/HostInitialCache.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ZemvoNames.cmake")
zemvo_names(name ${QT_MAJOR})
set(other ${name_OTHER_MAJOR})
string(REPLACE "|" ";" prefix_path "${PREFIX_PATH}")
set(settings "set(ZEMVO_QT_MAJOR ${QT_MAJOR} CACHE STRING \"\")"
    "set(ZEMVO_PLATFORM_STANDINS OFF CACHE BOOL \"\")"
    # Without it, Qt 6 found after Qt 5 stops on Qt 5's versionless targets (Qt::Core) itself.
    "set(QT_NO_CREATE_VERSIONLESS_TARGETS ON CACHE BOOL \"\")")
write_host_initial_cache("${WORK_DIR}/initial-cache.cmake" "${prefix_path}" ${settings})
# The host of the installed package has our prefix first.
write_host_initial_cache("${WORK_DIR}/package-cache.cmake" "${PREFIX};${prefix_path}" ${settings})

# A QorvPlatform package as a host's export would write it, by hand: four imported shared
# libraries, one of which shows the Qt it links through PROPERTY, VALUE. The files need not
# exist to configure.
#   write_platform_package(<folder> <Qt major> <target> <property> <value>)
function(write_platform_package folder major shows property value)
    set(config "find_package(Qt${major} QUIET COMPONENTS Core)
if(NOT Qt${major}_FOUND)
    message(STATUS \"no Qt ${major} here\")
    set(QorvPlatform_FOUND FALSE)
    return()
endif()
")
    foreach(target Qorv::Tools Qorv::Core Norq::CommandInterface Norq::DevService)
        string(REPLACE "::" "" file "${target}")
        string(APPEND config "add_library(${target} SHARED IMPORTED)
set_target_properties(${target} PROPERTIES IMPORTED_CONFIGURATIONS RELEASE
    IMPORTED_LOCATION_RELEASE \"${folder}/lib/lib${file}.so\"
    IMPORTED_IMPLIB_RELEASE \"${folder}/lib/lib${file}.dll.a\"
    INTERFACE_INCLUDE_DIRECTORIES \"${folder}/include\")
")
    endforeach()
    string(APPEND config "set_property(TARGET ${shows} APPEND PROPERTY ${property} \"${value}\")\n")
    file(MAKE_DIRECTORY "${folder}/include")
    file(WRITE "${folder}/QorvPlatformConfig.cmake" "${config}")
endfunction()

# A host's build that defines the four platform targets itself, one linking Qt MAJOR privately,
# and then adds this tree.
#   write_host_project(<folder> <Qt major>)
function(write_host_project folder major)
    file(WRITE "${folder}/stub.cpp" "")
    file(WRITE "${folder}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.16)
project(PlatformQtProbe LANGUAGES CXX)
find_package(Qt${major} QUIET COMPONENTS Core)
if(NOT Qt${major}_FOUND)
    message(STATUS \"no Qt ${major} here\")
    return()
endif()
foreach(library Qorv.Tools Qorv.Core NorqCommandInterface NorqDevService)
    add_library(\${library} SHARED stub.cpp)
endforeach()
add_library(Qorv::Tools ALIAS Qorv.Tools)
add_library(Qorv::Core ALIAS Qorv.Core)
add_library(Norq::CommandInterface ALIAS NorqCommandInterface)
add_library(Norq::DevService ALIAS NorqDevService)
target_link_libraries(Qorv.Core PRIVATE Qt${major}::Core)
add_subdirectory(\"${SOURCE_DIR}\" service)
")
endfunction()

# The host's project that finds the installed package against the platform package.
file(WRITE "${WORK_DIR}/package-host/CMakeLists.txt" "cmake_minimum_required(VERSION 3.16)
project(PlatformQtPackageHost LANGUAGES CXX)
find_package(${name_PACKAGE} CONFIG REQUIRED)
")

set(file_of_other "${WORK_DIR}/qt/lib/libQt${other}Core.so.${other}")
# name | what is configured | the platform's Qt | the property that shows it | its value
set(cases
    "interface|tree|${other}|Qorv::Core|INTERFACE_LINK_LIBRARIES|Qt${other}::Core"
    "dependent|tree|${other}|Norq::DevService|IMPORTED_LINK_DEPENDENT_LIBRARIES_RELEASE|Qt${other}::Core"
    "file|tree|${other}|Qorv::Tools|INTERFACE_LINK_LIBRARIES|${file_of_other}"
    "own|tree|${QT_MAJOR}|Qorv::Core|INTERFACE_LINK_LIBRARIES|Qt${QT_MAJOR}::Core"
    "subdirectory|host|${other}|Qorv::Core||"
    "subdirectory-own|host|${QT_MAJOR}|Qorv::Core||")
if(PREFIX)
    list(APPEND cases "package|package|${other}|Qorv::Core|INTERFACE_LINK_LIBRARIES|Qt${other}::Core")
endif()

set(skipped "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 configured)
    list(GET case 2 major)
    list(GET case 3 shows)
    list(GET case 4 property)
    list(LENGTH case length)
    set(value "")
    if(length GREATER 5)
        list(GET case 5 value)
    endif()
    set(folder "${WORK_DIR}/${name}")
    set(cache "${WORK_DIR}/initial-cache.cmake")
    if(configured STREQUAL "package")
        set(cache "${WORK_DIR}/package-cache.cmake")
    endif()
    set(options -C "${cache}" -B "${folder}/build")
    if(configured STREQUAL "host")
        write_host_project("${folder}/source" ${major})
        list(APPEND options -S "${folder}/source")
    else()
        write_platform_package("${folder}/platform" ${major} ${shows} ${property} "${value}")
        list(APPEND options "-DQorvPlatform_DIR=${folder}/platform")
        if(configured STREQUAL "package")
            list(APPEND options -S "${WORK_DIR}/package-host")
        else()
            list(APPEND options -S "${SOURCE_DIR}" -DZEMVO_BUILD_TESTS=OFF
                -DZEMVO_BUILD_BENCHMARKS=OFF -DZEMVO_BUILD_PROGRAM=OFF)
        endif()
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" ${options}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    # CMake folds a long message at word boundaries, where depends on the paths in it.
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
    if(output MATCHES "no Qt ${major} here")
        list(APPEND skipped "${name}")
    elseif(major EQUAL QT_MAJOR)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "a platform of Qt ${major} (${name}) is refused:\n${output}")
        endif()
    elseif(result EQUAL 0)
        message(FATAL_ERROR "a platform of Qt ${major} (${name}) is taken:\n${output}")
    else()
        foreach(expected "is a build for Qt ${QT_MAJOR}, the host's platform library ${shows} links Qt ${major}"
                "-DZEMVO_QT_MAJOR=${major}" "or the platform with Qt ${QT_MAJOR}")
            string(FIND "${flat}" "${expected}" position)
            if(position EQUAL -1)
                message(FATAL_ERROR "a platform of Qt ${major} (${name}) is refused without "
                    "'${expected}':\n${output}")
            endif()
        endforeach()
    endif()
endforeach()
if(skipped)
    message(STATUS "PLATFORM-QT-MAJOR-TEST-SKIPPED: ${skipped}")
endif()
