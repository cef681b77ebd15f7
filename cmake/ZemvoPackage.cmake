# The CMake package a host finds with find_package(QorvZemvoLocalDbService CONFIG).

set(ZEMVO_PACKAGE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/QorvZemvoLocalDbService")

install(EXPORT QorvZemvoLocalDbServiceTargets
    NAMESPACE Qorv::
    FILE QorvZemvoLocalDbServiceTargets.cmake
    DESTINATION "${ZEMVO_PACKAGE_INSTALL_DIR}"
    COMPONENT Development)
# The program as Qorv::zemvo-localdb, in a file of its own that comes with the Program component:
# a package installed without the program still loads.
if(TARGET zemvo-localdb)
    install(EXPORT QorvZemvoLocalDbServiceProgramTargets
        NAMESPACE Qorv::
        FILE QorvZemvoLocalDbServiceProgramTargets.cmake
        DESTINATION "${ZEMVO_PACKAGE_INSTALL_DIR}"
        COMPONENT Program)
endif()

# The pkg-config file and the qmake module, and the refusal of a host of the other Qt major.
include("${CMAKE_CURRENT_LIST_DIR}/ZemvoHostBuildFiles.cmake")
zemvo_qt_major_refusal(ZEMVO_QT_MAJOR_REFUSAL "\${CMAKE_CURRENT_LIST_DIR}"
    "\${_zemvo_host_qt_major}" "put that install first on CMAKE_PREFIX_PATH")

configure_package_config_file(
    "${CMAKE_CURRENT_LIST_DIR}/QorvZemvoLocalDbServiceConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/QorvZemvoLocalDbServiceConfig.cmake"
    INSTALL_DESTINATION "${ZEMVO_PACKAGE_INSTALL_DIR}")

write_basic_package_version_file(
    "${PROJECT_BINARY_DIR}/QorvZemvoLocalDbServiceConfigVersion.cmake"
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)

install(FILES
    "${PROJECT_BINARY_DIR}/QorvZemvoLocalDbServiceConfig.cmake"
    "${PROJECT_BINARY_DIR}/QorvZemvoLocalDbServiceConfigVersion.cmake"
    "${CMAKE_CURRENT_LIST_DIR}/ZemvoDeployRuntime.cmake"
    DESTINATION "${ZEMVO_PACKAGE_INSTALL_DIR}"
    COMPONENT Development)
