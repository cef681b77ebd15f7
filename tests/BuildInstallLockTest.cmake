# Every test that installs this build tree (it passes the tree as BUILD_DIR to its script) holds
# the lock zemvo-build-install, as CTest itself lists the tests of the tree.
#   cmake -DCTEST=<ctest> -DTREE=<this build tree> [-DCONFIG=...] -P BuildInstallLockTest.cmake
cmake_minimum_required(VERSION 3.19)

set(config_args "")
if(CONFIG)
    set(config_args -C "${CONFIG}")
endif()
execute_process(COMMAND "${CTEST}" --show-only=json-v1 ${config_args}
    WORKING_DIRECTORY "${TREE}"
    RESULT_VARIABLE status OUTPUT_VARIABLE json ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ctest --show-only=json-v1 failed (${status}): ${errors}")
endif()

set(installers "")
set(unlocked "")
string(JSON count LENGTH "${json}" tests)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON test GET "${json}" tests ${index})
    string(JSON command ERROR_VARIABLE no_command GET "${test}" command)
    if(no_command OR NOT command MATCHES "\"-DBUILD_DIR=([^\"]*)\"")
        continue()
    endif()
    get_filename_component(named "${CMAKE_MATCH_1}" ABSOLUTE)
    get_filename_component(tree "${TREE}" ABSOLUTE)
    if(NOT named STREQUAL tree)
        continue()
    endif()
    string(JSON name GET "${test}" name)
    list(APPEND installers "${name}")
    set(locks "")
    string(JSON property_count ERROR_VARIABLE no_properties LENGTH "${test}" properties)
    if(NOT no_properties AND property_count GREATER 0)
        math(EXPR last_property "${property_count} - 1")
        foreach(property RANGE ${last_property})
            string(JSON property_name GET "${test}" properties ${property} name)
            if(property_name STREQUAL "RESOURCE_LOCK")
                string(JSON locks GET "${test}" properties ${property} value)
            endif()
        endforeach()
    endif()
    if(NOT locks MATCHES "\"zemvo-build-install\"")
        list(APPEND unlocked "${name}")
    endif()
endforeach()

# The package's own install is one of them: else the test no longer sees what installs.
if(NOT "InstallPackage" IN_LIST installers)
    message(FATAL_ERROR "InstallPackage is not among the tests that install ${TREE}: "
        "[${installers}]")
endif()
if(unlocked)
    message(FATAL_ERROR "These tests install ${TREE} without the lock zemvo-build-install: "
        "${unlocked}")
endif()
message(STATUS "The tests that install ${TREE}, each under the lock: ${installers}")
