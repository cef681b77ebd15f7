# docs/command-line.md carries the program's usage text between two markers; the program's
# own --help is the one source, so the two must agree byte for byte (line ends aside).
#   cmake -DPROGRAM=<zemvo-localdb> -DDOC=<docs/command-line.md> -P CommandLineDocTest.cmake
execute_process(COMMAND "${PROGRAM}" --help
    OUTPUT_VARIABLE usage ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "'${PROGRAM} --help' exited with ${status}: ${errors}")
endif()

file(READ "${DOC}" doc)
set(begin "<!-- usage:begin -->\n```text\n")
set(end "```\n<!-- usage:end -->")
string(REPLACE "\r\n" "\n" doc "${doc}")
string(REPLACE "\r\n" "\n" usage "${usage}")
string(FIND "${doc}" "${begin}" first)
string(FIND "${doc}" "${end}" last)
if(first EQUAL -1 OR last EQUAL -1 OR last LESS first)
    message(FATAL_ERROR "${DOC} has no block between '<!-- usage:begin -->' and "
        "'<!-- usage:end -->' in a ```text fence")
endif()
string(LENGTH "${begin}" begin_length)
math(EXPR start "${first} + ${begin_length}")
math(EXPR length "${last} - ${start}")
string(SUBSTRING "${doc}" ${start} ${length} block)

if(NOT block STREQUAL usage)
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/usage-from-help.txt" "${usage}")
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/usage-from-doc.txt" "${block}")
    message(FATAL_ERROR "the usage block of ${DOC} differs from '${PROGRAM} --help'; compare "
        "${CMAKE_CURRENT_BINARY_DIR}/usage-from-help.txt with usage-from-doc.txt, and copy "
        "the program's text into the document")
endif()
