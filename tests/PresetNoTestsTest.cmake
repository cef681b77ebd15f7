# A run of any of the project's test presets that selects no test fails, as a run that tests
# nothing must: each preset is run on this build tree with a name that matches no test, from a
# presets file of the test's own that includes the project's. A preset of plain CTest, run the
# same way, passes: so the failure is the presets' own.
#   cmake -DCTEST=<ctest> -DSOURCE_DIR=<source> -DTREE=<this build tree> -DWORK_DIR=<dir>
#         -P PresetNoTestsTest.cmake
cmake_minimum_required(VERSION 3.19)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(READ "${SOURCE_DIR}/CMakePresets.json" project_presets)

# Every test preset a developer can name, each again on this tree.
set(names "")
set(probes "")
string(JSON count LENGTH "${project_presets}" testPresets)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON preset GET "${project_presets}" testPresets ${index})
    string(JSON hidden ERROR_VARIABLE not_hidden GET "${preset}" hidden)
    if(NOT not_hidden AND hidden)
        continue()
    endif()
    string(JSON name GET "${preset}" name)
    list(APPEND names "${name}")
    string(APPEND probes ",\n    {\"name\": \"probe-${name}\", \"inherits\": \"${name}\", "
        "\"configurePreset\": \"probe\"}")
endforeach()
file(WRITE "${WORK_DIR}/CMakePresets.json" "{
  \"version\": 6,
  \"include\": [\"${SOURCE_DIR}/CMakePresets.json\"],
  \"configurePresets\": [{\"name\": \"probe\", \"binaryDir\": \"${TREE}\"}],
  \"testPresets\": [
    {\"name\": \"probe-plain\", \"configurePreset\": \"probe\"}${probes}
  ]
}
")

function(run_without_tests preset out_status out_output)
    execute_process(
        COMMAND "${CTEST}" --preset "${preset}" -R "^zemvo-no-such-test$"
        WORKING_DIRECTORY "${WORK_DIR}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    set(${out_status} "${status}" PARENT_SCOPE)
    set(${out_output} "${output}${errors}" PARENT_SCOPE)
endfunction()

run_without_tests(probe-plain status output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Plain CTest failed on a run that selects no test (${status}):\n${output}")
endif()
set(failures "")
foreach(name IN LISTS names)
    run_without_tests("probe-${name}" status output)
    if(status EQUAL 0 OR NOT output MATCHES "No tests were found")
        string(APPEND failures "ctest --preset ${name} passed, or failed for another reason, "
            "when it selected no test (${status}):\n${output}\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
message(STATUS "No test selected fails: ${names}")
