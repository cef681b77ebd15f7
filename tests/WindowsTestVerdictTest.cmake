# scripts/windows-test-verdict on hand-written CTest JUnit files: which failed cases it runs
# again, and whether the run passes. The rerun is a stand-in for ctest that answers with a given
# JUnit file and exit status, and notes the pattern it was asked for.
#   cmake -DSCRIPT=<scripts/windows-test-verdict> -DWORK_DIR=<dir> -P WindowsTestVerdictTest.cmake

cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(fake_ctest "${WORK_DIR}/fake-ctest")
file(WRITE "${fake_ctest}" [=[
#!/usr/bin/env bash
# <reply.xml> <status> -R <pattern> --output-junit <file>
reply="$1"; status="$2"; shift 2
while [ $# -gt 0 ]; do
    case "$1" in
        -R) echo "$2" >>"$(dirname "$0")/reruns"; shift ;;
        --output-junit) [ -z "$reply" ] || cp "$reply" "$2"; shift ;;
    esac
    shift
done
exit "$status"
]=])

# One <testcase> of CTest's JUnit: name, status, and what CTest writes inside it.
function(junit_case out name status inner)
    set(${out} "${${out}}\t<testcase name=\"${name}\" classname=\"${name}\" time=\"0.1\" status=\"${status}\">\n${inner}\t</testcase>\n" PARENT_SCOPE)
endfunction()
function(write_junit file cases)
    file(WRITE "${file}" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuite name=\"t\">\n${cases}</testsuite>\n")
endfunction()

set(failure "\t\t<failure message=\"\"/>\n")
junit_case(passed "Suite.Passes" run "\t\t<system-out>[ RUN      ] Suite.Passes\n[       OK ] Suite.Passes\n</system-out>\n")
# Names as gtest_discover_tests gives them, with characters a pattern and XML must escape.
junit_case(silent "Kinds/ThreadKindTest.Case/0" fail "${failure}\t\t<system-out></system-out>\n")
junit_case(silent_too "Lookup.Newest(1)" fail "${failure}\t\t<system-out>\n\n</system-out>\n")
junit_case(unstarted "Program.Check&lt;x&gt;" fail "${failure}\t\t<system-out>[ RUN      ] Program.Check\nzemvo-test: a child process never ran: C:\\p.exe (failed to start)\n</system-out>\n")
junit_case(printed "Program.Fails" fail "${failure}\t\t<system-out>[ RUN      ] Program.Fails\nexpected 1, got 2\n</system-out>\n")
junit_case(skipped "Program.Skips" notrun "\t\t<skipped message=\"SKIP_REGULAR_EXPRESSION_MATCHED\"/>\n\t\t<system-out>[  SKIPPED ] x\n</system-out>\n")
junit_case(disabled "Program.Disabled" disabled "\t\t<system-out>Disabled</system-out>\n")
junit_case(dependent "DeployedHostTest" notrun "\t\t<skipped message=\"Fixture dependency failed\"/>\n\t\t<system-out>Failed test dependencies: InstallPackage</system-out>\n")
junit_case(silent_setup "InstallPackage" fail "${failure}\t\t<system-out></system-out>\n")

write_junit("${WORK_DIR}/rerun-passes.xml" "${passed}\t<testcase name=\"Kinds/ThreadKindTest.Case/0\" status=\"run\">\n\t</testcase>\n")
write_junit("${WORK_DIR}/rerun-fails.xml" "${silent}")
write_junit("${WORK_DIR}/rerun-other.xml" "${passed}")
write_junit("${WORK_DIR}/rerun-unstarted.xml" "\t<testcase name=\"Program.Check&lt;x&gt;\" status=\"run\">\n\t</testcase>\n")

# name|first run's cases|rerun's JUnit|rerun's exit status|expected exit status|reruns asked for (lists with commas)
set(cases
    "silent case passes when run again|silent,passed,skipped,disabled|rerun-passes.xml|0|0|^Kinds/ThreadKindTest\\.Case/0$"
    "never-ran line passes when run again|unstarted|rerun-unstarted.xml|0|0|^Program\\.Check<x>$"
    "silent case fails again|silent|rerun-fails.xml|8|1|^Kinds/ThreadKindTest\\.Case/0$"
    "rerun passes but lacks the case|silent|rerun-other.xml|0|1|^Kinds/ThreadKindTest\\.Case/0$"
    "rerun writes no JUnit|silent||8|1|^Kinds/ThreadKindTest\\.Case/0$"
    "second rerun fails|silent,silent_too|rerun-passes.xml|0|1|^Kinds/ThreadKindTest\\.Case/0$,^Lookup\\.Newest\\(1\\)$"
    "printed failure beside a silent one|silent,printed|rerun-passes.xml|0|1|"
    "dependent of a silent setup not run|silent_setup,dependent|rerun-passes.xml|0|1|"
    "no failed case at all|passed,skipped|rerun-passes.xml|0|1|")

set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 what)
    list(GET fields 1 first_run)
    list(GET fields 2 reply)
    list(GET fields 3 reply_status)
    list(GET fields 4 expected_status)
    list(GET fields 5 expected_reruns)
    string(REPLACE "," ";" first_run "${first_run}")
    string(REPLACE "," ";" expected_reruns "${expected_reruns}")

    set(first "")
    foreach(entry IN LISTS first_run)
        string(APPEND first "${${entry}}")
    endforeach()
    write_junit("${WORK_DIR}/all.xml" "${first}")
    file(WRITE "${WORK_DIR}/all.log" "1/2 Test #1: Kinds/ThreadKindTest.Case/0 ....***Failed    0.10 sec\n")
    file(REMOVE "${WORK_DIR}/reruns")
    if(reply)
        set(reply "${WORK_DIR}/${reply}")
    endif()
    execute_process(
        COMMAND bash "${SCRIPT}" "${WORK_DIR}/all.xml" "${WORK_DIR}/all.log"
            bash "${fake_ctest}" "${reply}" "${reply_status}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    set(reruns "")
    if(EXISTS "${WORK_DIR}/reruns")
        file(STRINGS "${WORK_DIR}/reruns" reruns)
    endif()
    if(NOT status EQUAL expected_status OR NOT "${reruns}" STREQUAL "${expected_reruns}")
        string(APPEND failures "${what}: exit status ${status} (expected ${expected_status}), "
            "reruns [${reruns}] (expected [${expected_reruns}])\n${output}${errors}\n")
    elseif(status EQUAL 0 AND NOT output MATCHES "windows-test: [0-9]+ case\\(s\\) run again")
        string(APPEND failures "${what}: the reruns are not counted\n${output}\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
