# write_host_initial_cache(<file> <prefix path> [<line>...]) for the test scripts that configure
# a project of their own like the build that runs them: writes an initial cache (cmake -C) with
# CMAKE_PREFIX_PATH, the caller's TOOLCHAIN and CXX_COMPILER when given, and the lines given.
function(write_host_initial_cache file prefix_path)
    set(content "set(CMAKE_PREFIX_PATH \"${prefix_path}\" CACHE STRING \"\")\n")
    foreach(setting TOOLCHAIN:CMAKE_TOOLCHAIN_FILE CXX_COMPILER:CMAKE_CXX_COMPILER)
        string(REPLACE ":" ";" pair "${setting}")
        list(GET pair 0 ours)
        list(GET pair 1 theirs)
        if(${ours})
            string(APPEND content "set(${theirs} \"${${ours}}\" CACHE STRING \"\")\n")
        endif()
    endforeach()
    foreach(line IN LISTS ARGN)
        string(APPEND content "${line}\n")
    endforeach()
    file(WRITE "${file}" "${content}")
endfunction()
