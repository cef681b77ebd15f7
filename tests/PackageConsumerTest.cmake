# Builds examples/MinimalHost and runs it: against the installed package alone (PREFIX, or with
# COMPONENTS those components of BUILD_DIR installed into a prefix of the test's own), or with
# the service's tree added to the host's own build (SUBDIRECTORY). Then, for the package, runs
# the installed program (with COMPONENTS, finds that none is installed); for the subdirectory,
# installs the host and looks at what of ours it holds: the service's shared library and
# nothing else, and the installed host runs from its install tree; with INSTALL_RUNTIME
# (ZEMVO_INSTALL=ON, ZEMVO_BUILD_PROGRAM=OFF and only the Runtime component installed) the
# shared libraries alone, and the build made neither our helpers nor the sample library.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=...
#         [-DPREFIX=... | -DBUILD_DIR=... -DCOMPONENTS=a|b | -DSUBDIRECTORY=ON [-DINSTALL_RUNTIME=ON]]
#         [-DCONFIG=...] [-DPREFIX_PATH=a|b] [-DPLATFORM_DIR=<QorvPlatform_DIR>]
#         [-DPLATFORM_SOURCE_DIR=<the host's platform's sources>] [-DTOOLCHAIN=...]
#         [-DEMULATOR=...] [-DCXX_COMPILER=...] [-DQT_MAJOR=...] -P PackageConsumerTest.cmake
# COMPONENTS and PREFIX_PATH (the places Qt and the rest are found in) are separated by "|".

include("${CMAKE_CURRENT_LIST_DIR}/InstallTestCommon.cmake")

# A program built for the target: the path it was built to, and how to run it here.
function(find_built_program variable folder name)
    foreach(candidate "${folder}/bin/${name}" "${folder}/bin/${CONFIG}/${name}"
            "${folder}/${CONFIG}/${name}" "${folder}/${name}")
        foreach(suffix "" ".exe")
            if(EXISTS "${candidate}${suffix}" AND NOT IS_DIRECTORY "${candidate}${suffix}")
                set(${variable} ${EMULATOR} "${candidate}${suffix}" PARENT_SCOPE)
                return()
            endif()
        endforeach()
    endforeach()
    message(FATAL_ERROR "no ${name} in ${folder}")
endfunction()

set(host_build "${WORK_DIR}/host-build")
if(COMPONENTS)
    set(PREFIX "${WORK_DIR}/prefix")
    string(REPLACE "|" ";" components "${COMPONENTS}")
    install_build("${PREFIX}" ${components})
endif()

# The settings go in an initial cache: a list does not survive a command line.
string(REPLACE "|" ";" prefix_path "${PREFIX_PATH}")
set(initial_cache "set(CMAKE_BUILD_TYPE \"${CONFIG}\" CACHE STRING \"\")\n")
if(SUBDIRECTORY)
    string(APPEND initial_cache "set(ZEMVO_SOURCE_DIR \"${SOURCE_DIR}\" CACHE PATH \"\")\n")
    if(PLATFORM_SOURCE_DIR)
        string(APPEND initial_cache
            "set(HOST_PLATFORM_SOURCE_DIR \"${PLATFORM_SOURCE_DIR}\" CACHE PATH \"\")\n")
    endif()
    if(INSTALL_RUNTIME)
        # Our install rules refer to the platform targets: the host's must then install too.
        string(APPEND initial_cache "set(ZEMVO_INSTALL ON CACHE BOOL \"\")\n"
            "set(QORV_PLATFORM_INSTALL ON CACHE BOOL \"\")\n"
            "set(ZEMVO_BUILD_PROGRAM OFF CACHE BOOL \"\")\n")
    endif()
else()
    list(PREPEND prefix_path "${PREFIX}")
endif()
foreach(setting prefix_path:CMAKE_PREFIX_PATH PLATFORM_DIR:QorvPlatform_DIR
        TOOLCHAIN:CMAKE_TOOLCHAIN_FILE CXX_COMPILER:CMAKE_CXX_COMPILER QT_MAJOR:ZEMVO_QT_MAJOR)
    string(REPLACE ":" ";" pair "${setting}")
    list(GET pair 0 ours)
    list(GET pair 1 theirs)
    if(${ours})
        string(APPEND initial_cache "set(${theirs} \"${${ours}}\" CACHE STRING \"\")\n")
    endif()
endforeach()
file(WRITE "${WORK_DIR}/initial-cache.cmake" "${initial_cache}")

run_step("${CMAKE_COMMAND}" -C "${WORK_DIR}/initial-cache.cmake"
    -S "${SOURCE_DIR}/examples/MinimalHost" -B "${host_build}")
run_step("${CMAKE_COMMAND}" --build "${host_build}" --parallel 2 ${config_args})

# Our libraries and a host's own platform libraries in a prefix of their own are found through
# the RPATH, not the loader's path.
unset(ENV{LD_LIBRARY_PATH})
if(EMULATOR)
    # Under wine the programs look for DLLs along WINEPATH (which holds the platform's): the
    # installed ones first.
    set(ENV{WINEPATH} "${PREFIX}/bin;$ENV{WINEPATH}")
endif()
find_built_program(host "${host_build}" minimal-host)
file(MAKE_DIRECTORY "${WORK_DIR}/appdata")
set(ENV{QORV_LOCAL_APPDATA} "${WORK_DIR}/appdata")
# The host runs every operation once.
function(run_host)
    run_step(${ARGN} demo 7)
    foreach(expected "component: none" "syncable at version 1: 1"
            "time stamp: -1" "sync ran with 0 parameter(s)"
            "update ran with 1 parameter(s), version 2" "handed over: 1 1")
        string(FIND "${step_output}" "${expected}" position)
        if(position EQUAL -1)
            message(FATAL_ERROR "minimal-host did not print '${expected}':\n${step_output}")
        endif()
    endforeach()
endfunction()
run_host(${host})

if(SUBDIRECTORY)
    set(host_prefix "${WORK_DIR}/host-install")
    set(component_args "")
    if(INSTALL_RUNTIME)
        set(component_args --component Runtime)
        file(GLOB_RECURSE not_asked_for "${host_build}/zemvo/*zemvo-localdb*"
            "${host_build}/zemvo/*zemvo_support*" "${host_build}/zemvo/sample-appdata/*")
        list(FILTER not_asked_for EXCLUDE REGEX "CMakeFiles/")
        if(not_asked_for)
            message(FATAL_ERROR "the host's build made what it did not ask for: ${not_asked_for}")
        endif()
    endif()
    run_step("${CMAKE_COMMAND}" --install "${host_build}" --prefix "${host_prefix}"
        ${config_args} ${component_args})
    file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${host_prefix}"
        "${host_prefix}/*")
    set(library_pattern "^(bin|lib[^/]*)/[^/]+(\\.dll|\\.so\\.[0-9.]+)$")
    set(unexpected "")
    set(service_library "")
    foreach(file IN LISTS installed)
        if(file MATCHES "${library_pattern}" AND file MATCHES "Qorv\\.ZemvoLocalDbService")
            set(service_library "${file}")
        elseif(INSTALL_RUNTIME AND file MATCHES "${library_pattern}")
            # The platform's libraries, as the host installs them.
        elseif(INSTALL_RUNTIME OR file MATCHES "ZemvoLocalDbService|zemvo-localdb")
            list(APPEND unexpected "${file}")
        endif()
    endforeach()
    if(unexpected)
        list(JOIN unexpected "\n  " listed)
        message(FATAL_ERROR "the host's install holds what it did not ask for:\n  ${listed}")
    endif()
    if(NOT service_library)
        message(FATAL_ERROR "the host's install lacks the service library: ${installed}")
    endif()
    if(NOT INSTALL_RUNTIME)
        # From its install tree alone, the build tree out of reach.
        file(RENAME "${host_build}" "${WORK_DIR}/host-build-away")
        find_built_program(installed_host "${host_prefix}" minimal-host)
        run_host(${installed_host})
        file(RENAME "${WORK_DIR}/host-build-away" "${host_build}")
    endif()
    return()
endif()
# The installed program finds ours and the platform without help, in one prefix or two.
if(PLATFORM_DIR)
    file(RELATIVE_PATH platform_in_prefix "${PREFIX}" "${PLATFORM_DIR}")
    if(NOT platform_in_prefix MATCHES "^\\.\\./")
        message(FATAL_ERROR "the platform's package ${PLATFORM_DIR} is inside ${PREFIX}")
    endif()
endif()
if(COMPONENTS)
    file(GLOB_RECURSE programs "${PREFIX}/*zemvo-localdb*")
    if(programs)
        message(FATAL_ERROR "${COMPONENTS} installed the program: ${programs}")
    endif()
    return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ZemvoNames.cmake")
zemvo_names(name "${QT_MAJOR}")
find_built_program(program "${PREFIX}" ${name_PROGRAM})
run_step(${program} --appdata "${WORK_DIR}/appdata" --json sync)
string(FIND "${step_output}" "\"handedOver\":true" position)
if(position EQUAL -1)
    message(FATAL_ERROR "installed ${name_PROGRAM} did not hand over:\n${step_output}")
endif()
