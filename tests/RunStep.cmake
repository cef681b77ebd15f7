# run_step(<command> [<argument>...]) for the test scripts that build and run hosts: runs the
# command and fails the test with its output when it fails; its output is left in step_output.
# With RUN_STEP_DIRECTORY set, the command runs in that folder.
function(run_step)
    set(directory_args "")
    if(RUN_STEP_DIRECTORY)
        set(directory_args WORKING_DIRECTORY "${RUN_STEP_DIRECTORY}")
    endif()
    execute_process(COMMAND ${ARGN} ${directory_args}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}")
    endif()
    set(step_output "${output}" PARENT_SCOPE)
endfunction()
