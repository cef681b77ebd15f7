# The host's own platform libraries (ZEMVO_PLATFORM_STANDINS=OFF): the targets Qorv::Tools,
# Qorv::Core, Norq::CommandInterface and Norq::DevService as the including project defined them,
# otherwise from the host's QorvPlatform package. The installed package finds them the same way
# (QorvZemvoLocalDbServiceConfig.cmake.in).
set(ZEMVO_PLATFORM_TARGETS Qorv::Tools Qorv::Core Norq::CommandInterface Norq::DevService)
set(defined "")
set(missing "")
foreach(target IN LISTS ZEMVO_PLATFORM_TARGETS)
    if(TARGET ${target})
        list(APPEND defined ${target})
    else()
        list(APPEND missing ${target})
    endif()
endforeach()
if(defined AND missing)
    message(FATAL_ERROR "The including project defines ${defined} but not ${missing}: "
        "define all four platform targets, or none and provide the QorvPlatform package")
endif()
if(missing)
    find_package(QorvPlatform CONFIG REQUIRED)
    message(STATUS "Host platform: QorvPlatform package in ${QorvPlatform_DIR}")
else()
    message(STATUS "Host platform: the including project's targets")
endif()
unset(defined)
unset(missing)

# A platform that links the other Qt major would bring it into the host's process beside ours.
include("${CMAKE_CURRENT_LIST_DIR}/ZemvoPlatformQt.cmake")
zemvo_platform_qt_refusal(refusal "${PROJECT_BINARY_DIR}" ${ZEMVO_QT_MAJOR} ""
    ${ZEMVO_PLATFORM_TARGETS})
if(refusal)
    message(FATAL_ERROR "${refusal}")
endif()
unset(refusal)
