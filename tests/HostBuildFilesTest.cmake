# The pkg-config file and the qmake module written for a host's own platform: a platform in the
# system's folders adds no -I or -L of them (nor an RPATH), one elsewhere adds its folders, and
# as RPATH only where the loader reads an RPATH, not on Windows.
#   cmake -DSOURCE_DIR=<source> -DWORK_DIR=<dir> [-DCXX_COMPILER=...] [-DGENERATOR=...]
#         -P HostBuildFilesTest.cmake
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK_DIR}")

set(system_include /usr/include)
set(system_lib /usr/lib/x86_64-linux-gnu)
# case|include folder|library folder|as Windows (the texts: lists with #)|in the .pc|not in the .pc|in the .pri|not in the .pri|in the .prf|not in the .prf
set(cases
    "system|${system_include}|${system_lib}|OFF|/usr/lib/x86_64-linux-gnu/libQorv.Core.so|-I/usr/include#-L/usr/lib#-rpath|QMAKE_LIBS_ZEMVO_PLATFORM = /usr/lib/x86_64-linux-gnu/libQorv.Core.so|QMAKE_INCDIR_ZEMVO_PLATFORM = /#QMAKE_LIBDIR_ZEMVO_PLATFORM = /|QMAKE_RPATHDIR *= \n|/usr"
    "system-windows|${system_include}|${system_lib}|ON||-I/usr/include#-L/usr/lib#-rpath|||QMAKE_RPATHDIR *= \n|/usr"
    "apart|/opt/host/include|/opt/host/lib|OFF|-I/opt/host/include#-L/opt/host/lib#-Wl,-rpath,/opt/host/lib||QMAKE_INCDIR_ZEMVO_PLATFORM = /opt/host/include#QMAKE_LIBDIR_ZEMVO_PLATFORM = /opt/host/lib||QMAKE_RPATHDIR *= /opt/host/lib|"
    "apart-windows|/opt/host/include|/opt/host/lib|ON|-I/opt/host/include#-L/opt/host/lib|-rpath|QMAKE_INCDIR_ZEMVO_PLATFORM = /opt/host/include||QMAKE_RPATHDIR *= /opt/host/lib|")

set(generator_args "")
if(GENERATOR)
    set(generator_args -G "${GENERATOR}")
endif()
set(compiler_args "")
if(CXX_COMPILER)
    set(compiler_args "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
endif()
set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 include_dir)
    list(GET fields 2 lib_dir)
    list(GET fields 3 as_windows)
    set(build "${WORK_DIR}/${name}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/host-build-files" -B "${build}"
            ${generator_args} ${compiler_args} -DCMAKE_BUILD_TYPE=Release
            "-DSOURCE_DIR=${SOURCE_DIR}" "-DPLATFORM_INCLUDEDIR=${include_dir}"
            "-DPLATFORM_LIBDIR=${lib_dir}" "-DAS_WINDOWS=${as_windows}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        string(APPEND failures "${name}: configuring failed (${status}):\n${output}${errors}\n")
        continue()
    endif()
    file(READ "${build}/pkgconfig/Release/QorvZemvoLocalDbService-qt5.pc" pc)
    file(READ "${build}/qmake/Release/qt_ZemvoLocalDbService.pri" pri)
    file(READ "${build}/qmake/Release/zemvo_localdbservice.prf" prf)
    # The lines that name the platform.
    string(REGEX MATCH "\nLibs:[^\n]*" libs "${pc}")
    string(REGEX MATCH "\nCflags:[^\n]*" cflags "${pc}")
    set(pc_lines "${libs}${cflags}\n")
    set(index 4)
    foreach(file IN ITEMS pc pri prf)
        set(text "${${file}}")
        if(file STREQUAL "pc")
            set(text "${pc_lines}")
        endif()
        foreach(expectation IN ITEMS present absent)
            list(GET fields ${index} texts)
            math(EXPR index "${index} + 1")
            string(REPLACE "#" ";" texts "${texts}")
            foreach(wanted IN LISTS texts)
                string(FIND "${text}" "${wanted}" at)
                if(expectation STREQUAL "present" AND at EQUAL -1)
                    string(APPEND failures "${name}: the .${file} lacks '${wanted}':\n${text}\n")
                elseif(expectation STREQUAL "absent" AND NOT at EQUAL -1)
                    string(APPEND failures "${name}: the .${file} holds '${wanted}':\n${text}\n")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
