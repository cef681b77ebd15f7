# doc_block(<variable> <markdown file> <language> <text>) for the tests that build what a page
# tells a reader to write: sets <variable> to the one fenced block of that language (```cmake,
# ```cpp, ...) in the file that holds <text>, without its fences. Fails the test when no block or
# several hold it, so that a page edited away from its recipe is noticed.
function(doc_block variable file language text)
    file(READ "${file}" rest)
    string(REPLACE "\r\n" "\n" rest "${rest}")
    set(open "```${language}\n")
    string(LENGTH "${open}" open_length)
    set(found "")
    set(count 0)
    string(FIND "${rest}" "${open}" start)
    while(NOT start EQUAL -1)
        math(EXPR start "${start} + ${open_length}")
        string(SUBSTRING "${rest}" ${start} -1 rest)
        string(FIND "${rest}" "\n```" end)
        if(end EQUAL -1)
            message(FATAL_ERROR "${file}: a ```${language} block is not closed")
        endif()
        math(EXPR block_length "${end} + 1")
        string(SUBSTRING "${rest}" 0 ${block_length} block)
        math(EXPR end "${end} + 4")
        string(SUBSTRING "${rest}" ${end} -1 rest)
        string(FIND "${block}" "${text}" position)
        if(NOT position EQUAL -1)
            set(found "${block}")
            math(EXPR count "${count} + 1")
        endif()
        string(FIND "${rest}" "${open}" start)
    endwhile()
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "${file}: ${count} ```${language} blocks hold '${text}', not one")
    endif()
    set(${variable} "${found}" PARENT_SCOPE)
endfunction()

# doc_for_qt(<variable> <Qt major>): the pages name Qt 5 where a host or a platform finds its Qt
# ("Qt5 5.15"); for a Qt 6 build the same lines name Qt 6.
function(doc_for_qt variable qt_major)
    if(qt_major EQUAL 6)
        string(REPLACE "Qt5 5.15" "Qt6 6.2" ${variable} "${${variable}}")
    endif()
    set(${variable} "${${variable}}" PARENT_SCOPE)
endfunction()

# doc_platform(<folder> <source tree> <Qt major>): writes into <folder> a host's platform laid
# out as docs/embedding.md lays one out (include/, src/, the helper in cmake/), its
# CMakeLists.txt ending in the page's lines, its sources those of tests/host-platform. What the
# page leaves to the platform follows them: the export macros of those headers.
function(doc_platform folder source_dir qt_major)
    file(COPY "${source_dir}/tests/host-platform/include" "${source_dir}/tests/host-platform/src"
        DESTINATION "${folder}")
    file(COPY "${source_dir}/cmake/QorvPlatformPackage.cmake" DESTINATION "${folder}/cmake")
    doc_block(lines "${source_dir}/docs/embedding.md" cmake "qorv_platform_install_package(")
    doc_for_qt(lines ${qt_major})
    file(WRITE "${folder}/CMakeLists.txt"
        "cmake_minimum_required(VERSION 3.16)\n"
        "project(QorvPlatform VERSION 1.0.0 LANGUAGES CXX)\n"
        "set(CMAKE_CXX_STANDARD 17)\n"
        "set(CMAKE_CXX_VISIBILITY_PRESET hidden)\n"
        "${lines}"
        "target_compile_definitions(Qorv.Tools PRIVATE QORV_TOOLS_BUILDING)\n"
        "target_compile_definitions(Qorv.Core PRIVATE QORV_CORE_BUILDING)\n"
        "target_compile_definitions(NorqCommandInterface PRIVATE NORQ_COMMAND_INTERFACE_BUILDING)\n"
        "target_compile_definitions(NorqDevService PRIVATE NORQ_DEV_SERVICE_BUILDING)\n")
endfunction()
