# The CMake package a host finds with find_package(QorvZemvoLocalDbService CONFIG).

set(ZEMVO_PACKAGE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/QorvZemvoLocalDbService")

install(EXPORT QorvZemvoLocalDbServiceTargets
    FILE QorvZemvoLocalDbServiceTargets.cmake
    DESTINATION "${ZEMVO_PACKAGE_INSTALL_DIR}"
    COMPONENT Development)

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
    DESTINATION "${ZEMVO_PACKAGE_INSTALL_DIR}"
    COMPONENT Development)
