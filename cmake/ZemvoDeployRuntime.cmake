# A Windows deployment in Qt's conventions there, what windeployqt does for a Qt program, made by
# `cmake --install` also where windeployqt is not at hand (a cross build): beside the given
# programs and libraries, whatever DLLs they load that Windows itself does not have (Qt's, the
# SQLite library of a Qt built against the system's, the compiler's runtime, the platform's),
# and Qt's SQLite driver as <DESTINATION>/sqldrivers/qsqlite.dll, where Qt looks for it first.
#   zemvo_deploy_runtime(TARGETS <target>... [PROGRAM] [DESTINATION <folder>]
#                        [DIRECTORIES <folder>...] [COMPONENT <component>])
# DESTINATION defaults to CMAKE_INSTALL_BINDIR (bin). Call it after the targets' own install():
# the installed files are read, so what is copied is what they load. PROGRAM puts the diagnostic
# program Qorv::zemvo-localdb there too, with what it loads. A DLL is looked for in the
# destination, in the folders of the DLLs CMake knows the targets link, in DIRECTORIES and
# ZEMVO_DEPLOY_RUNTIME_DIRECTORIES, in the bin/ folders of CMAKE_PREFIX_PATH and
# CMAKE_FIND_ROOT_PATH, and in the compiler's runtime folders; one found nowhere fails the
# install. Installed with the package, for a host's own programs. Windows only, CMake 3.21.
#
# CMake's install(RUNTIME_DEPENDENCY_SET) resolves the same way, but CMake (3.25 here) looks a
# DLL up by its lower-case name, which a cross build's case-sensitive folders do not serve, and
# that install fails on a name found in two folders: the install-time half below serves the
# first and lets the copy already in the destination win the second.

# Windows' own DLLs, by lower-case name: a cross build has no system folder to find them in. On
# Windows they resolve into the Windows folder, which is excluded as well.
set(ZEMVO_DEPLOY_SYSTEM_DLL_REGEXES
    "^api-ms-" "^ext-ms-"
    "^(advapi32|authz|bcrypt|cfgmgr32|comctl32|comdlg32|crypt32|d3d9|d3d11|d3d12|dbghelp)\\.dll$"
    "^(dnsapi|dwmapi|dwrite|dxgi|gdi32|imm32|iphlpapi|kernel32|kernelbase|mpr|msvcrt)\\.dll$"
    "^(netapi32|ntdll|ole32|oleaut32|opengl32|powrprof|psapi|rpcrt4|secur32|setupapi)\\.dll$"
    "^(shell32|shlwapi|sspicli|ucrtbase|user32|userenv|uxtheme|version|winhttp|wininet)\\.dll$"
    "^(winmm|winspool\\.drv|ws2_32|wtsapi32)(\\.dll)?$")

function(zemvo_deploy_runtime)
    cmake_parse_arguments(ARG "PROGRAM" "DESTINATION;COMPONENT" "TARGETS;DIRECTORIES" ${ARGN})
    if(NOT WIN32)
        message(FATAL_ERROR "zemvo_deploy_runtime gathers a Windows deployment; on Linux Qt and "
            "its SQLite driver come from the system's packages")
    endif()
    if(CMAKE_VERSION VERSION_LESS 3.21)
        message(FATAL_ERROR "zemvo_deploy_runtime needs CMake 3.21 or newer, not ${CMAKE_VERSION}")
    endif()
    if(NOT ARG_TARGETS)
        message(FATAL_ERROR "zemvo_deploy_runtime: no TARGETS")
    endif()
    set(destination "${ARG_DESTINATION}")
    if(NOT destination)
        set(destination "${CMAKE_INSTALL_BINDIR}")
    endif()
    if(NOT destination)
        set(destination bin)
    endif()
    set(component_args "")
    if(ARG_COMPONENT)
        set(component_args COMPONENT "${ARG_COMPONENT}")
    endif()

    # The Qt the service runs with.
    if(DEFINED ZEMVO_QT_MAJOR)
        set(qt Qt${ZEMVO_QT_MAJOR})
    else()
        set(qt Qt5)
        if(TARGET Qorv::ZemvoLocalDbService)
            get_target_property(links Qorv::ZemvoLocalDbService INTERFACE_LINK_LIBRARIES)
            if(links MATCHES "Qt6::")
                set(qt Qt6)
            endif()
        endif()
    endif()
    set(plugin ${qt}::QSQLiteDriverPlugin)
    if(NOT TARGET ${plugin})
        message(FATAL_ERROR "zemvo_deploy_runtime: Qt's SQLite driver plugin (${plugin}) is not "
            "known; find_package(${qt} COMPONENTS Sql) first")
    endif()
    install(IMPORTED_RUNTIME_ARTIFACTS ${plugin}
        LIBRARY DESTINATION "${destination}/sqldrivers" ${component_args})

    set(executables "")
    set(libraries "")
    set(linked_dlls "")
    foreach(target IN LISTS ARG_TARGETS)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            list(APPEND executables "$<TARGET_FILE_NAME:${target}>")
        elseif(type STREQUAL "SHARED_LIBRARY")
            list(APPEND libraries "$<TARGET_FILE_NAME:${target}>")
        else()
            message(FATAL_ERROR "zemvo_deploy_runtime: ${target} is no program or DLL")
        endif()
        list(APPEND linked_dlls "$<TARGET_RUNTIME_DLLS:${target}>")
    endforeach()

    if(ARG_PROGRAM)
        if(NOT TARGET Qorv::zemvo-localdb)
            message(FATAL_ERROR "zemvo_deploy_runtime(PROGRAM): Qorv::zemvo-localdb is not "
                "known; install the package's Program component (or build it with "
                "ZEMVO_BUILD_PROGRAM)")
        endif()
        install(PROGRAMS "$<TARGET_FILE:Qorv::zemvo-localdb>" DESTINATION "${destination}"
            ${component_args})
        list(APPEND executables "$<TARGET_FILE_NAME:Qorv::zemvo-localdb>")
        # Its own platform libraries, a host's program may link none of them.
        foreach(target Qorv::Tools Norq::DevService)
            if(TARGET ${target})
                list(APPEND linked_dlls "$<TARGET_FILE:${target}>")
            endif()
        endforeach()
    endif()

    set(directories ${ARG_DIRECTORIES} ${ZEMVO_DEPLOY_RUNTIME_DIRECTORIES})
    # What the build found its libraries in holds their DLLs too (a Qt of the host's own with
    # its SQLite library in another prefix).
    foreach(prefix IN LISTS CMAKE_PREFIX_PATH CMAKE_FIND_ROOT_PATH)
        list(APPEND directories "${prefix}/bin")
    endforeach()
    if(NOT MSVC)
        # mingw's runtime DLLs: the compiler knows where its own are.
        foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
            execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
                OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
                get_filename_component(path "${path}" REALPATH)
                get_filename_component(folder "${path}" DIRECTORY)
                list(APPEND directories "${folder}")
            endif()
        endforeach()
        if(CMAKE_HOST_WIN32)
            # MSYS2 and the Qt installer's mingw keep them beside g++.exe.
            get_filename_component(folder "${CMAKE_CXX_COMPILER}" DIRECTORY)
            list(APPEND directories "${folder}")
        endif()
        if(NOT CMAKE_OBJDUMP)
            message(FATAL_ERROR "zemvo_deploy_runtime needs objdump (CMAKE_OBJDUMP) to read the "
                "DLLs' imports")
        endif()
        # objdump reads PE imports on any host; for MSVC, CMake finds dumpbin itself.
        set(tool "windows+pe;objdump;${CMAKE_OBJDUMP}")
    else()
        set(tool "")
        # The MSVC runtime, as CMake deploys it; the universal CRT is part of Windows 10.
        get_property(msvc_runtime GLOBAL PROPERTY ZEMVO_DEPLOYED_MSVC_RUNTIME)
        if(NOT msvc_runtime)
            set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION "${destination}")
            if(ARG_COMPONENT)
                set(CMAKE_INSTALL_SYSTEM_RUNTIME_COMPONENT "${ARG_COMPONENT}")
            endif()
            include(InstallRequiredSystemLibraries)
            set_property(GLOBAL PROPERTY ZEMVO_DEPLOYED_MSVC_RUNTIME TRUE)
        endif()
    endif()

    string(MAKE_C_IDENTIFIER "${ARG_TARGETS}" work_name)
    install(CODE "include(\"${CMAKE_CURRENT_FUNCTION_LIST_FILE}\")
zemvo_deploy_runtime_files(
    DESTINATION \"${destination}\"
    EXECUTABLES \"${executables}\"
    LIBRARIES \"${libraries}\"
    MODULES \"sqldrivers/$<TARGET_FILE_NAME:${plugin}>\"
    LINKED_DLLS \"${linked_dlls}\"
    DIRECTORIES \"${directories}\"
    TOOL \"${tool}\"
    WORK_DIR \"${CMAKE_CURRENT_BINARY_DIR}/zemvo-deploy-runtime/${work_name}\")"
        ${component_args})
endfunction()

# The install-time half: resolves the imports of the installed files and copies what is found
# outside the destination into it.
function(zemvo_deploy_runtime_files)
    cmake_parse_arguments(ARG "" "DESTINATION;WORK_DIR"
        "EXECUTABLES;LIBRARIES;MODULES;LINKED_DLLS;DIRECTORIES;TOOL" ${ARGN})
    set(destination "${CMAKE_INSTALL_PREFIX}/${ARG_DESTINATION}")
    # Where the installed files are now, DESTDIR applied as file(INSTALL) applies it.
    set(here "${destination}")
    if(NOT "$ENV{DESTDIR}" STREQUAL "")
        string(REGEX REPLACE "^[A-Za-z]:" "" here "${destination}")
        set(here "$ENV{DESTDIR}${here}")
    endif()
    get_filename_component(here "${here}" REALPATH)

    foreach(kind EXECUTABLES LIBRARIES MODULES)
        set(${kind} "")
        foreach(name IN LISTS ARG_${kind})
            if(NOT EXISTS "${here}/${name}")
                message(FATAL_ERROR "zemvo_deploy_runtime: ${here}/${name} is not installed; "
                    "install the target before deploying what it needs")
            endif()
            list(APPEND ${kind} "${here}/${name}")
        endforeach()
    endforeach()

    set(folders "${here}")
    foreach(dll IN LISTS ARG_LINKED_DLLS)
        get_filename_component(folder "${dll}" DIRECTORY)
        list(APPEND folders "${folder}")
    endforeach()
    list(APPEND folders ${ARG_DIRECTORIES})
    set(search "")
    foreach(folder IN LISTS folders)
        if(IS_DIRECTORY "${folder}")
            get_filename_component(folder "${folder}" REALPATH)
            list(APPEND search "${folder}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES search)

    # CMake looks a dependency up by its lower-case name: on a file system that tells case apart
    # (a cross build) Qt5Core.dll would not be found. A folder of links under both names stands
    # in for each search folder there.
    if(NOT CMAKE_HOST_WIN32)
        file(REMOVE_RECURSE "${ARG_WORK_DIR}")
        set(linked_search "")
        set(index 0)
        foreach(folder IN LISTS search)
            set(links "${ARG_WORK_DIR}/${index}")
            file(MAKE_DIRECTORY "${links}")
            file(GLOB dlls LIST_DIRECTORIES false "${folder}/*.dll" "${folder}/*.DLL")
            foreach(dll IN LISTS dlls)
                get_filename_component(name "${dll}" NAME)
                string(TOLOWER "${name}" lower)
                foreach(link_name IN ITEMS "${name}" "${lower}")
                    if(NOT EXISTS "${links}/${link_name}")
                        file(CREATE_LINK "${dll}" "${links}/${link_name}" SYMBOLIC)
                    endif()
                endforeach()
            endforeach()
            list(APPEND linked_search "${links}")
            math(EXPR index "${index} + 1")
        endforeach()
        set(search "${linked_search}")
    endif()

    if(ARG_TOOL)
        list(GET ARG_TOOL 0 CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM)
        list(GET ARG_TOOL 1 CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL)
        list(GET ARG_TOOL 2 CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND)
    endif()
    file(GET_RUNTIME_DEPENDENCIES
        RESOLVED_DEPENDENCIES_VAR resolved
        UNRESOLVED_DEPENDENCIES_VAR unresolved
        CONFLICTING_DEPENDENCIES_PREFIX conflicting
        EXECUTABLES ${EXECUTABLES}
        LIBRARIES ${LIBRARIES}
        MODULES ${MODULES}
        DIRECTORIES ${search}
        PRE_EXCLUDE_REGEXES ${ZEMVO_DEPLOY_SYSTEM_DLL_REGEXES}
        POST_EXCLUDE_REGEXES "^[A-Za-z]:[/\\\\][Ww][Ii][Nn][Dd][Oo][Ww][Ss][/\\\\]")

    if(unresolved)
        list(JOIN unresolved ", " names)
        list(JOIN folders "\n  " listed)
        message(FATAL_ERROR "zemvo_deploy_runtime: not found: ${names}; looked in\n  ${listed}\n"
            "Add the folders that hold them to ZEMVO_DEPLOY_RUNTIME_DIRECTORIES.")
    endif()

    set(found "")
    foreach(dll IN LISTS resolved)
        get_filename_component(dll "${dll}" REALPATH)
        list(APPEND found "${dll}")
    endforeach()
    # The same name in two folders: the copy already in the destination, otherwise the first.
    foreach(name IN LISTS conflicting_FILENAMES)
        set(paths "")
        foreach(dll IN LISTS conflicting_${name})
            get_filename_component(dll "${dll}" REALPATH)
            list(APPEND paths "${dll}")
        endforeach()
        list(REMOVE_DUPLICATES paths)
        list(GET paths 0 chosen)
        foreach(dll IN LISTS paths)
            get_filename_component(folder "${dll}" DIRECTORY)
            if(folder STREQUAL here)
                set(chosen "${dll}")
            endif()
        endforeach()
        # A DLL found again as the copy an earlier install made, or in two prefixes that share
        # it, is one file: only copies that differ are worth a word.
        set(contents "")
        foreach(dll IN LISTS paths)
            file(SHA256 "${dll}" content)
            list(APPEND contents "${content}")
        endforeach()
        list(REMOVE_DUPLICATES contents)
        list(LENGTH contents count)
        if(count GREATER 1)
            list(JOIN paths ", " listed)
            message(WARNING "zemvo_deploy_runtime: ${name} differs between ${listed}; "
                "deploying ${chosen}")
        endif()
        list(APPEND found "${chosen}")
    endforeach()

    set(copies "")
    foreach(dll IN LISTS found)
        get_filename_component(folder "${dll}" DIRECTORY)
        if(NOT folder STREQUAL here)
            list(APPEND copies "${dll}")
        endif()
    endforeach()
    if(copies)
        file(INSTALL DESTINATION "${destination}" TYPE SHARED_LIBRARY FILES ${copies})
    endif()
endfunction()
