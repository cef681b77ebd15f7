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
#   RELEASE: docs/windows.md's release build against a host's own platform, both its blocks
#            taken from the page: a platform written as docs/embedding.md writes one (its DLLs
#            named libQorv.Tools.dll, ... as CMake names them for mingw) cross-built and
#            installed as the QorvPlatform package, then this tree against it, deployed; the
#            platform's DLLs are deployed as the platform built them, and the deployed
#            zemvo-localdb checks the sample library, healthy.
#   cmake -DCASE=PROGRAM|HOST|RELEASE -DPREFIX=<install prefix> -DBINDIR=bin -DAPPDATA=<sample appdata>
#         -DPROGRAM_FILE=<the program's file name> -DWORK_DIR=... [-DEMULATOR=...] [HOST, RELEASE: -DSOURCE_DIR -DCONFIG -DPREFIX_PATH=a|b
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
#   block as a command, a line ended in a backslash joined with the next, in DOC_LINES_DIRECTORY
#   where that is set. Called directly, not through run_step: an argument with ';' (a list of
#   prefixes) must reach the command whole.
function(run_doc_lines block)
    string(REPLACE "\\\n" " " block "${block}")
    set(extra ${ARGN})
    string(FIND "${block}" "\n" end)
    while(NOT end EQUAL -1)
        string(SUBSTRING "${block}" 0 ${end} line)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${block}" ${end} -1 block)
        separate_arguments(command UNIX_COMMAND "${line}")
        set(directory_args "")
        if(DOC_LINES_DIRECTORY)
            set(directory_args WORKING_DIRECTORY "${DOC_LINES_DIRECTORY}")
        endif()
        execute_process(COMMAND ${command} ${extra} ${directory_args}
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "failed (${result}): ${line}\n${output}")
        endif()
        set(extra "")
        string(FIND "${block}" "\n" end)
    endwhile()
endfunction()

#   fill_placeholders(<variable> <placeholder>=<value>...): replaces the placeholders of a page's
#   block in <variable>, in the order given (one that begins another goes after it). Each pair
#   is read as one argument, since a value may be a list of prefixes.
function(fill_placeholders variable)
    set(text "${${variable}}")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 1 ${last})
        set(pair "${ARGV${index}}")
        string(FIND "${pair}" "=" split)
        string(SUBSTRING "${pair}" 0 ${split} placeholder)
        math(EXPR split "${split} + 1")
        string(SUBSTRING "${pair}" ${split} -1 value)
        string(REPLACE "${placeholder}" "${value}" text "${text}")
    endforeach()
    set(${variable} "${text}" PARENT_SCOPE)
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
    fill_placeholders(commands "<folder>;<host platform>;<Qt>=${prefix_path}"
        "<this tree>=${SOURCE_DIR}" "<host folder>=${host_install}"
        "<host>=${SOURCE_DIR}/examples/MinimalHost" "build-host-windows=${host_build}")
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
        set(folder_text "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Qorv")
        file(READ "${SOURCE_DIR}/docs/windows.md" page)
        string(FIND "${page}" "`${folder_text}`" position)
        if(position EQUAL -1)
            message(FATAL_ERROR "docs/windows.md names no folder ${folder_text}")
        endif()
        set(wine_prefix "$ENV{WINEPREFIX}")
        if(NOT wine_prefix)
            set(wine_prefix "$ENV{HOME}/.wine")
        endif()
        execute_process(COMMAND id -un OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REPLACE "$WINEPREFIX" "${wine_prefix}" folder "${folder_text}")
        string(REPLACE "$(id -un)" "${user}" folder "${folder}")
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
elseif(CASE STREQUAL "RELEASE")
    set(platform_prefix "${WORK_DIR}/platform")
    set(folder "${WORK_DIR}/folder")
    string(REPLACE "|" ";" qt_prefix "${PREFIX_PATH}")
    set(platform_source "${WORK_DIR}/platform-source")
    doc_platform("${platform_source}" "${SOURCE_DIR}" ${QT_MAJOR})
    set(page "${SOURCE_DIR}/docs/windows.md")
    doc_block(platform_commands "${page}" sh "build-platform-windows")
    doc_block(release_commands "${page}" sh "build-release")
    foreach(block platform_commands release_commands)
        fill_placeholders(${block} "<host platform source>=${platform_source}"
            "<host platform>=${platform_prefix}" "<this tree>=${SOURCE_DIR}"
            "<Qt>=${qt_prefix}" "<folder>=${folder}"
            "build-platform-windows=${WORK_DIR}/platform-build"
            "build-release=${WORK_DIR}/release-build")
    endforeach()
    run_doc_lines("${platform_commands}")
    # The service's block runs in this tree, for the Qt of this build.
    set(DOC_LINES_DIRECTORY "${SOURCE_DIR}")
    run_doc_lines("${release_commands}" "-DZEMVO_QT_MAJOR=${QT_MAJOR}")

    file(GLOB platform_dlls RELATIVE "${platform_prefix}/bin" "${platform_prefix}/bin/*.dll")
    list(LENGTH platform_dlls count)
    if(NOT count EQUAL 4)
        message(FATAL_ERROR "the platform's install holds ${count} DLLs: ${platform_dlls}")
    endif()
    foreach(dll IN LISTS platform_dlls)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                "${platform_prefix}/bin/${dll}" "${folder}/bin/${dll}"
            RESULT_VARIABLE differs)
        if(NOT differs EQUAL 0)
            message(FATAL_ERROR "${dll} is not deployed as the platform built it")
        endif()
    endforeach()
    run_deployed("${folder}/bin/${PROGRAM_FILE}" --appdata "${APPDATA}" check demo)
    if(NOT run_result EQUAL 0 OR NOT run_output MATCHES "verdict: +healthy")
        message(FATAL_ERROR "the release build's zemvo-localdb: exit ${run_result}\n${run_output}")
    endif()
else()
    message(FATAL_ERROR "CASE must be PROGRAM, HOST or RELEASE, not '${CASE}'")
endif()
