# A Windows deployment (ZEMVO_DEPLOY_RUNTIME) runs from its own folder, with nothing of the build
# or of the machine that built it on the DLL search path: no WINEPATH under wine, PATH only
# Windows' own folders on Windows, no Qt plugin path, an empty working folder (Windows searches
# the current folder too).
#   PROGRAM: the installed zemvo-localdb checks the sample library, healthy; without
#            sqldrivers\qsqlite.dll it names the missing driver; without any one of the other
#            DLLs of its folder it is not healthy (nothing from elsewhere stands in).
#   HOST:    examples/MinimalHost, cross-built against the installed package with the
#            commands of docs/windows.md and deployed the same way with the program beside it
#            (zemvo_deploy_runtime(PROGRAM)), runs every operation on the sample library, and
#            the program beside it checks it, healthy. Under wine, as the docs say: the folder
#            named as Z:/..., the service's messages on the terminal with the rules of
#            docs/diagnosing.md, and a library in the wine prefix's application-data folder.
#   cmake -DCASE=PROGRAM|HOST -DPREFIX=<install prefix> -DBINDIR=bin -DAPPDATA=<sample appdata>
#         -DPROGRAM_FILE=<the program's file name> -DWORK_DIR=... [-DEMULATOR=...] [HOST: -DSOURCE_DIR -DCONFIG -DPREFIX_PATH=a|b
#         -DTOOLCHAIN -DCXX_COMPILER -DQT_MAJOR [-DPLATFORM_DIR]] -P DeployedRuntimeTest.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/cwd")

# Runs a deployed program in the clean environment; sets run_result and run_output.
function(run_deployed program)
    unset(ENV{WINEPATH})
    unset(ENV{QT_PLUGIN_PATH})
    if(NOT EMULATOR)
        set(ENV{PATH} "$ENV{SystemRoot}\\System32;$ENV{SystemRoot}")
    endif()
    # Into a file, not a pipe: a wineserver the run starts keeps a pipe open for seconds after.
    get_property(runs GLOBAL PROPERTY deployed_runs)
    math(EXPR runs "${runs} + 1")
    set_property(GLOBAL PROPERTY deployed_runs ${runs})
    set(output_file "${WORK_DIR}/run-${runs}.txt")
    execute_process(COMMAND ${EMULATOR} "${program}" ${ARGN}
        WORKING_DIRECTORY "${WORK_DIR}/cwd"
        RESULT_VARIABLE result OUTPUT_FILE "${output_file}" ERROR_FILE "${output_file}")
    file(READ "${output_file}" output)
    set(run_result "${result}" PARENT_SCOPE)
    set(run_output "${output}" PARENT_SCOPE)
endfunction()

function(expect_output text)
    string(FIND "${run_output}" "${text}" position)
    if(position EQUAL -1)
        message(FATAL_ERROR "expected '${text}' in:\n${run_output}")
    endif()
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/RunStep.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/DocBlock.cmake")

#   run_doc_lines(<block> <arguments for the first line>...): runs each line of a page's sh
#   block as a command, a line ended in a backslash joined with the next. Called directly, not
#   through run_step: an argument with ';' (a list of prefixes) must reach the command whole.
function(run_doc_lines block)
    string(REPLACE "\\\n" " " block "${block}")
    set(extra ${ARGN})
    string(FIND "${block}" "\n" end)
    while(NOT end EQUAL -1)
        string(SUBSTRING "${block}" 0 ${end} line)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${block}" ${end} -1 block)
        separate_arguments(command UNIX_COMMAND "${line}")
        execute_process(COMMAND ${command} ${extra}
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "failed (${result}): ${line}\n${output}")
        endif()
        set(extra "")
        string(FIND "${block}" "\n" end)
    endwhile()
endfunction()

if(CASE STREQUAL "PROGRAM")
    set(check --appdata "${APPDATA}" check demo)
    run_deployed("${PREFIX}/${BINDIR}/${PROGRAM_FILE}" ${check})
    if(NOT run_result EQUAL 0)
        message(FATAL_ERROR "deployed zemvo-localdb check: exit ${run_result}\n${run_output}")
    endif()
    if(NOT run_output MATCHES "verdict: +healthy")
        message(FATAL_ERROR "deployed zemvo-localdb check not healthy:\n${run_output}")
    endif()

    # A copy of the folder to take files away from.
    set(copy "${WORK_DIR}/deployed")
    file(COPY "${PREFIX}/${BINDIR}/" DESTINATION "${copy}")
    set(program "${copy}/${PROGRAM_FILE}")

    file(RENAME "${copy}/sqldrivers/qsqlite.dll" "${copy}/sqldrivers/qsqlite.dll.away")
    run_deployed("${program}" ${check})
    if(NOT run_result EQUAL 1)
        message(FATAL_ERROR "without sqldrivers/qsqlite.dll: exit ${run_result}\n${run_output}")
    endif()
    expect_output("problem:")
    expect_output("driver QSQLITE is not available")
    file(RENAME "${copy}/sqldrivers/qsqlite.dll.away" "${copy}/sqldrivers/qsqlite.dll")

    file(GLOB dlls RELATIVE "${copy}" "${copy}/*.dll")
    list(LENGTH dlls count)
    if(count LESS 5)
        message(FATAL_ERROR "only ${count} DLLs beside the program: ${dlls}")
    endif()
    foreach(dll IN LISTS dlls)
        file(RENAME "${copy}/${dll}" "${copy}/${dll}.away")
        run_deployed("${program}" ${check})
        file(RENAME "${copy}/${dll}.away" "${copy}/${dll}")
        if(run_result EQUAL 0 OR run_output MATCHES "verdict: +healthy")
            message(FATAL_ERROR "healthy without ${dll}: it was found outside the folder\n"
                "${run_output}")
        endif()
        if(dll STREQUAL "sqlite3.dll")
            # The driver does not load without it: the fix names it.
            expect_output("sqlite3.dll")
        endif()
    endforeach()
    message(STATUS "healthy from its folder; ${count} DLLs there, each needed")
elseif(CASE STREQUAL "HOST")
    set(host_build "${WORK_DIR}/host-build")
    set(host_install "${WORK_DIR}/host-install")
    # The host's own settings, beside what the page's command line gives.
    file(WRITE "${WORK_DIR}/initial-cache.cmake"
        "set(CMAKE_CXX_COMPILER \"${CXX_COMPILER}\" CACHE STRING \"\")\n"
        "set(ZEMVO_QT_MAJOR \"${QT_MAJOR}\" CACHE STRING \"\")\n"
        "set(ZEMVO_DEPLOY_RUNTIME ON CACHE BOOL \"\")\n"
        "set(MINIMAL_HOST_DEPLOY_PROGRAM ON CACHE BOOL \"\")\n"
        "set(QorvPlatform_DIR \"${PLATFORM_DIR}\" CACHE PATH \"\")\n")
    # Our install first, then the platform's and Qt's prefixes, as the build's own.
    string(REPLACE "|" ";" prefix_path "${PREFIX};${PREFIX_PATH}")
    doc_block(commands "${SOURCE_DIR}/docs/windows.md" sh "build-host-windows")
    foreach(pair "<folder>;<host platform>;<Qt>=${prefix_path}" "<this tree>=${SOURCE_DIR}"
            "<host folder>=${host_install}" "<host>=${SOURCE_DIR}/examples/MinimalHost"
            "build-host-windows=${host_build}")
        string(FIND "${pair}" "=" split)
        string(SUBSTRING "${pair}" 0 ${split} placeholder)
        math(EXPR split "${split} + 1")
        string(SUBSTRING "${pair}" ${split} -1 value)
        string(REPLACE "${placeholder}" "${value}" commands "${commands}")
    endforeach()
    run_doc_lines("${commands}" -C "${WORK_DIR}/initial-cache.cmake")

    set(appdata "${APPDATA}")
    if(EMULATOR)
        set(appdata "Z:${APPDATA}")
    endif()
    set(ENV{QORV_LOCAL_APPDATA} "${appdata}")
    set(expected_answers "component: 3" "syncable at version 1: 0" "time stamp: 1671234567890"
        "sync ran with 0 parameter(s)" "update ran with 1 parameter(s), version 2"
        "handed over: 1 1")
    run_deployed("${host_install}/bin/minimal-host.exe" demo 7)
    if(NOT run_result EQUAL 0)
        message(FATAL_ERROR "deployed minimal-host: exit ${run_result}\n${run_output}")
    endif()
    foreach(expected IN LISTS expected_answers)
        expect_output("${expected}")
    endforeach()

    run_deployed("${host_install}/bin/${PROGRAM_FILE}" --appdata "${APPDATA}" check demo)
    if(NOT run_result EQUAL 0 OR NOT run_output MATCHES "verdict: +healthy")
        message(FATAL_ERROR "zemvo-localdb beside the host: exit ${run_result}\n${run_output}")
    endif()

    if(EMULATOR)
        # The service's messages under wine, with the variables docs/diagnosing.md names.
        doc_block(logging "${SOURCE_DIR}/docs/diagnosing.md" sh "WINEQT_LOGGING_RULES=")
        separate_arguments(logging UNIX_COMMAND "${logging}")
        foreach(word IN LISTS logging)
            if(word MATCHES "^([A-Z_]+)=(.*)$")
                set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
            endif()
        endforeach()
        run_deployed("${host_install}/bin/minimal-host.exe" no-such-library 7)
        expect_output("library 'no-such-library': no database file")
        unset(ENV{WINEQT_LOGGING_RULES})
        unset(ENV{WINEQT_FORCE_STDERR_LOGGING})

        # Without QORV_LOCAL_APPDATA, a library in the wine prefix's folder that
        # docs/windows.md names.
        set(folder_text "$WINEPREFIX/drive_c/users/$USER/AppData/Local/Qorv")
        file(READ "${SOURCE_DIR}/docs/windows.md" page)
        string(FIND "${page}" "`${folder_text}`" position)
        if(position EQUAL -1)
            message(FATAL_ERROR "docs/windows.md names no folder ${folder_text}")
        endif()
        set(wine_prefix "$ENV{WINEPREFIX}")
        if(NOT wine_prefix)
            set(wine_prefix "$ENV{HOME}/.wine")
        endif()
        set(user "$ENV{USER}")
        if(NOT user)
            execute_process(COMMAND id -un OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
        endif()
        string(REPLACE "$WINEPREFIX" "${wine_prefix}" folder "${folder_text}")
        string(REPLACE "$USER" "${user}" folder "${folder}")
        # A key of this test's own: the wine prefix is shared by every test.
        string(RANDOM LENGTH 8 ALPHABET abcdefghijklmnopqrstuvwxyz suffix)
        set(key "deployed-host-${suffix}")
        file(COPY "${APPDATA}/demo/" DESTINATION "${folder}/${key}")
        unset(ENV{QORV_LOCAL_APPDATA})
        run_deployed("${host_install}/bin/minimal-host.exe" "${key}" 7)
        file(REMOVE_RECURSE "${folder}/${key}")
        foreach(expected IN LISTS expected_answers)
            expect_output("${expected}")
        endforeach()
    endif()
else()
    message(FATAL_ERROR "CASE must be PROGRAM or HOST, not '${CASE}'")
endif()
