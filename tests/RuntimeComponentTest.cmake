# Installs the Runtime component alone of a build that has the program: the libraries a host
# ships (and, where the build deploys its runtime, what they load), no program and nothing of the
# Development component.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DLIBRARY=<the service's file name> [-DCONFIG=...]
#         -P RuntimeComponentTest.cmake
include("${CMAKE_CURRENT_LIST_DIR}/InstallTestCommon.cmake")

set(prefix "${WORK_DIR}/prefix")
install_build("${prefix}" Runtime)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${prefix}" "${prefix}/*")
set(service "")
set(unwanted "")
foreach(file IN LISTS files)
    if(file MATCHES "(^|/)${LIBRARY}$")
        set(service "${file}")
    endif()
    if(file MATCHES "(^|/)zemvo-localdb[^/]*$" OR file MATCHES "^include/"
            OR file MATCHES "(^|/)(cmake|pkgconfig|mkspecs)/")
        list(APPEND unwanted "${file}")
    endif()
endforeach()
if(NOT service)
    list(JOIN files "\n  " listed)
    message(FATAL_ERROR "no ${LIBRARY} in the Runtime component:\n  ${listed}")
endif()
if(unwanted)
    list(JOIN unwanted "\n  " listed)
    message(FATAL_ERROR "the Runtime component installs what is no runtime:\n  ${listed}")
endif()
list(LENGTH files count)
message(STATUS "Runtime: ${count} files, ${service} among them")
