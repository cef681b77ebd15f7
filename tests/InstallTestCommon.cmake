# What the test scripts that install or build against a build share: run_step(), a fresh
# WORK_DIR (when given), config_args (the "--config CONFIG" of a build's steps, empty without
# CONFIG) and install_build().
include("${CMAKE_CURRENT_LIST_DIR}/RunStep.cmake")

if(WORK_DIR)
    file(REMOVE_RECURSE "${WORK_DIR}")
endif()
set(config_args "")
if(CONFIG)
    set(config_args --config "${CONFIG}")
endif()

# install_build(<prefix> [<component>...]) installs BUILD_DIR into prefix: all of it, or the
# components named, one after the other. The caller's test holds the lock on BUILD_DIR's installs.
function(install_build prefix)
    if(ARGN)
        foreach(component IN LISTS ARGN)
            run_step("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                --component ${component} ${config_args})
        endforeach()
    else()
        run_step("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" ${config_args})
    endif()
endfunction()
