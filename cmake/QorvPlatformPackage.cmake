# The QorvPlatform package a host installs for a build of the service against its own platform
# (ZEMVO_PLATFORM_STANDINS=OFF). Copy this file into the platform's project, define the four
# libraries, install their headers, include it and call:
#   qorv_platform_install_package(TOOLS <target> CORE <target>
#       COMMAND_INTERFACE <target> DEV_SERVICE <target>
#       [VERSION <version>] [INCLUDE_DESTINATION <folder>] [PACKAGE_DESTINATION <folder>]
#       [DEPENDENCIES <find_dependency arguments>...] [COMPONENT <component>])
# The package then defines Qorv::Tools, Qorv::Core, Norq::CommandInterface and Norq::DevService,
# each with INCLUDE_DESTINATION (default include) on its include folders; a consumer finds it
# with find_package(QorvPlatform CONFIG), the platform's prefix on its CMAKE_PREFIX_PATH.
# DEPENDENCIES are what the libraries' own link interfaces need found again, one quoted
# argument list each (for example "Qt5 5.15 COMPONENTS Core"): the package finds them itself.
# PACKAGE_DESTINATION defaults to lib/cmake/QorvPlatform. Needs CMake 3.16.
include_guard(GLOBAL)
include(CMakePackageConfigHelpers)

function(qorv_platform_install_package)
    cmake_parse_arguments(ARG ""
        "TOOLS;CORE;COMMAND_INTERFACE;DEV_SERVICE;VERSION;INCLUDE_DESTINATION;PACKAGE_DESTINATION;COMPONENT"
        "DEPENDENCIES" ${ARGN})
    foreach(role TOOLS CORE COMMAND_INTERFACE DEV_SERVICE)
        if(NOT ARG_${role} OR NOT TARGET "${ARG_${role}}")
            message(FATAL_ERROR "qorv_platform_install_package: ${role} names no target")
        endif()
    endforeach()
    foreach(default VERSION:${PROJECT_VERSION} INCLUDE_DESTINATION:include
            PACKAGE_DESTINATION:lib/cmake/QorvPlatform)
        string(REPLACE ":" ";" pair "${default}")
        list(GET pair 0 name)
        list(LENGTH pair length)
        if(NOT ARG_${name} AND length GREATER 1)
            list(GET pair 1 ARG_${name})
        endif()
    endforeach()
    if(NOT ARG_VERSION)
        message(FATAL_ERROR "qorv_platform_install_package: no VERSION and no PROJECT_VERSION")
    endif()
    set(component_args "")
    if(ARG_COMPONENT)
        set(component_args COMPONENT "${ARG_COMPONENT}")
    endif()

    # install(EXPORT) gives one namespace to a set: one set per namespace, the names without it.
    set_target_properties(${ARG_TOOLS} PROPERTIES EXPORT_NAME Tools)
    set_target_properties(${ARG_CORE} PROPERTIES EXPORT_NAME Core)
    set_target_properties(${ARG_COMMAND_INTERFACE} PROPERTIES EXPORT_NAME CommandInterface)
    set_target_properties(${ARG_DEV_SERVICE} PROPERTIES EXPORT_NAME DevService)
    foreach(set IN ITEMS "Qorv;${ARG_TOOLS};${ARG_CORE}"
            "Norq;${ARG_COMMAND_INTERFACE};${ARG_DEV_SERVICE}")
        list(POP_FRONT set namespace)
        install(TARGETS ${set} EXPORT ${namespace}Targets
            RUNTIME DESTINATION bin ${component_args}
            LIBRARY DESTINATION lib ${component_args}
            ARCHIVE DESTINATION lib ${component_args}
            INCLUDES DESTINATION "${ARG_INCLUDE_DESTINATION}")
        install(EXPORT ${namespace}Targets NAMESPACE ${namespace}::
            DESTINATION "${ARG_PACKAGE_DESTINATION}" ${component_args})
    endforeach()

    set(config "include(CMakeFindDependencyMacro)\n")
    foreach(dependency IN LISTS ARG_DEPENDENCIES)
        string(APPEND config "find_dependency(${dependency})\n")
    endforeach()
    string(APPEND config "include(\"\${CMAKE_CURRENT_LIST_DIR}/QorvTargets.cmake\")\n"
        "include(\"\${CMAKE_CURRENT_LIST_DIR}/NorqTargets.cmake\")\n")
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/QorvPlatformPackage")
    file(WRITE "${folder}/QorvPlatformConfig.cmake" "${config}")
    write_basic_package_version_file("${folder}/QorvPlatformConfigVersion.cmake"
        VERSION "${ARG_VERSION}" COMPATIBILITY SameMajorVersion)
    install(FILES "${folder}/QorvPlatformConfig.cmake" "${folder}/QorvPlatformConfigVersion.cmake"
        DESTINATION "${ARG_PACKAGE_DESTINATION}" ${component_args})
endfunction()
