# The CMake package a host finds with find_package(<ZEMVO_NAME_PACKAGE> CONFIG): Qt 5's
# QorvZemvoLocalDbService, Qt 6's QorvZemvoLocalDbServiceQt6, each in a folder of its own with
# its own config, version and targets files. Both define the target Qorv::ZemvoLocalDbService.

set(ZEMVO_PACKAGE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/${ZEMVO_NAME_PACKAGE}")

install(EXPORT QorvZemvoLocalDbServiceTargets
    NAMESPACE Qorv::
    FILE ${ZEMVO_NAME_PACKAGE}Targets.cmake
    DESTINATION "${ZEMVO_PACKAGE_INSTALL_DIR}"
    COMPONENT Development)
# The program as Qorv::zemvo-localdb, in a file of its own that comes with the Program component:
# a package installed without the program still loads.
if(TARGET zemvo-localdb)
    install(EXPORT QorvZemvoLocalDbServiceProgramTargets
        NAMESPACE Qorv::
        FILE ${ZEMVO_NAME_PACKAGE}ProgramTargets.cmake
        DESTINATION "${ZEMVO_PACKAGE_INSTALL_DIR}"
        COMPONENT Program)
endif()

# The refusal of a host of the other Qt major stays in the package and in the qmake module,
# since a name from before (Qt 5's, which has no major in it) still reaches a Qt 5 install from a
# Qt 6 host: in each the text of zemvo_qt_major_refusal(), naming the other major's package.
zemvo_names(ZEMVO_OTHER_NAME ${ZEMVO_NAME_OTHER_MAJOR})
zemvo_qt_major_refusal(ZEMVO_QT_MAJOR_REFUSAL ${ZEMVO_QT_MAJOR} "\${_zemvo_host_qt_major}"
    "\${CMAKE_CURRENT_LIST_DIR}" "find_package(${ZEMVO_OTHER_NAME_PACKAGE})")

configure_package_config_file(
    "${CMAKE_CURRENT_LIST_DIR}/QorvZemvoLocalDbServiceConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/${ZEMVO_NAME_PACKAGE}Config.cmake"
    INSTALL_DESTINATION "${ZEMVO_PACKAGE_INSTALL_DIR}")

write_basic_package_version_file(
    "${PROJECT_BINARY_DIR}/${ZEMVO_NAME_PACKAGE}ConfigVersion.cmake"
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)

install(FILES
    "${PROJECT_BINARY_DIR}/${ZEMVO_NAME_PACKAGE}Config.cmake"
    "${PROJECT_BINARY_DIR}/${ZEMVO_NAME_PACKAGE}ConfigVersion.cmake"
    "${CMAKE_CURRENT_LIST_DIR}/ZemvoDeployRuntime.cmake"
    "${CMAKE_CURRENT_LIST_DIR}/ZemvoPlatformQt.cmake"
    DESTINATION "${ZEMVO_PACKAGE_INSTALL_DIR}"
    COMPONENT Development)

# The pkg-config file and the qmake module.
include("${CMAKE_CURRENT_LIST_DIR}/ZemvoHostBuildFiles.cmake")
