# Builds examples/MinimalHost against the installed package alone and runs it.
#   cmake -DPREFIX=... -DSOURCE_DIR=... -DWORK_DIR=... [-DCONFIG=...] -P PackageConsumerTest.cmake

function(run_step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}")
    endif()
    set(step_output "${output}" PARENT_SCOPE)
endfunction()

set(host_build "${WORK_DIR}/host-build")
file(REMOVE_RECURSE "${WORK_DIR}")
set(config_args "")
if(CONFIG)
    set(config_args --config "${CONFIG}")
endif()

run_step("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/examples/MinimalHost" -B "${host_build}"
    "-DCMAKE_PREFIX_PATH=${PREFIX}" "-DCMAKE_BUILD_TYPE=${CONFIG}")
run_step("${CMAKE_COMMAND}" --build "${host_build}" ${config_args})

find_program(host minimal-host PATHS "${host_build}" "${host_build}/${CONFIG}" NO_DEFAULT_PATH
    REQUIRED)
file(MAKE_DIRECTORY "${WORK_DIR}/appdata")
set(ENV{QORV_LOCAL_APPDATA} "${WORK_DIR}/appdata")
run_step("${host}" demo 7)
foreach(expected "component: none" "syncable at version 1: 1"
        "time stamp: -1" "sync ran with 0 parameter(s)" "update ran with 1 parameter(s)"
        "handed over: 1 1")
    string(FIND "${step_output}" "${expected}" position)
    if(position EQUAL -1)
        message(FATAL_ERROR "minimal-host did not print '${expected}':\n${step_output}")
    endif()
endforeach()

# The installed program finds its libraries without LD_LIBRARY_PATH.
unset(ENV{LD_LIBRARY_PATH})
run_step("${PREFIX}/bin/zemvo-localdb" --appdata "${WORK_DIR}/appdata" --json sync)
string(FIND "${step_output}" "\"handedOver\":true" position)
if(position EQUAL -1)
    message(FATAL_ERROR "installed zemvo-localdb did not hand over:\n${step_output}")
endif()
