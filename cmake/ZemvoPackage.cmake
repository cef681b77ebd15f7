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

# The pkg-config file and the qmake module are written here, not by extra-cmake-modules'
# ecm_generate_pkgconfig_file and ecm_generate_pri_file: those write the install prefix as an
# absolute path, so a moved prefix breaks them, name dependencies only as pkg-config or qmake
# modules, which a host's own Qorv.Core is not, and would make every host that builds this tree
# install ECM.
#
# For a host that builds without CMake (qmake: CONFIG += link_pkgconfig, PKGCONFIG += ...): a
# pkg-config file with the same promise as the package, the service's library, its include
# folder, Qt Core and Sql and Qorv.Core. Relative to its own place, so the prefix may move; the
# host's own platform (ZEMVO_PLATFORM_STANDINS=OFF) where it lies.
set(ZEMVO_PKGCONFIG_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH zemvo_pc_to_prefix "/prefix/${ZEMVO_PKGCONFIG_INSTALL_DIR}" "/prefix")
string(REGEX REPLACE "/$" "" zemvo_pc_to_prefix "${zemvo_pc_to_prefix}")
if(ZEMVO_PLATFORM_STANDINS)
    set(zemvo_pc_platform_cflags "")
    set(zemvo_pc_platform_libs "-lQorv.Core")
else()
    set(zemvo_pc_platform_cflags
        "$<$<BOOL:$<TARGET_PROPERTY:Qorv::Core,INTERFACE_INCLUDE_DIRECTORIES>>: -I$<JOIN:$<TARGET_PROPERTY:Qorv::Core,INTERFACE_INCLUDE_DIRECTORIES>, -I>>")
    set(zemvo_pc_platform_libs "$<TARGET_LINKER_FILE:Qorv::Core>")
endif()
file(GENERATE
    OUTPUT "${PROJECT_BINARY_DIR}/pkgconfig/$<CONFIG>/QorvZemvoLocalDbService.pc"
    CONTENT "prefix=\${pcfiledir}/${zemvo_pc_to_prefix}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}

Name: QorvZemvoLocalDbService
Description: ${PROJECT_DESCRIPTION}
Version: ${PROJECT_VERSION}
Requires: Qt${ZEMVO_QT_MAJOR}Core Qt${ZEMVO_QT_MAJOR}Sql
Libs: -L\${libdir} -lQorv.ZemvoLocalDbService ${zemvo_pc_platform_libs}
Cflags: -I\${includedir}${zemvo_pc_platform_cflags}
")
install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/$<CONFIG>/QorvZemvoLocalDbService.pc"
    DESTINATION "${ZEMVO_PKGCONFIG_INSTALL_DIR}"
    COMPONENT Development)

# The same as a qmake module, the way KDE Frameworks install theirs: with QMAKEPATH=<prefix> a
# qmake host writes QT += ZemvoLocalDbService. Qorv.Core comes in as the module's "use".
set(ZEMVO_QMAKE_MODULE_INSTALL_DIR "mkspecs/modules")
file(RELATIVE_PATH zemvo_pri_to_prefix "/prefix/${ZEMVO_QMAKE_MODULE_INSTALL_DIR}" "/prefix")
string(REGEX REPLACE "/$" "" zemvo_pri_to_prefix "${zemvo_pri_to_prefix}")
set(zemvo_pri_prefix "$$PWD/${zemvo_pri_to_prefix}")
if(ZEMVO_PLATFORM_STANDINS)
    set(zemvo_pri_core_libs "-L${zemvo_pri_prefix}/${CMAKE_INSTALL_LIBDIR} -lQorv.Core")
    set(zemvo_pri_core_includes "")
else()
    set(zemvo_pri_core_libs "$<TARGET_LINKER_FILE:Qorv::Core>")
    set(zemvo_pri_core_includes
        "$<JOIN:$<TARGET_PROPERTY:Qorv::Core,INTERFACE_INCLUDE_DIRECTORIES>, >")
endif()
file(GENERATE
    OUTPUT "${PROJECT_BINARY_DIR}/qmake/$<CONFIG>/qt_ZemvoLocalDbService.pri"
    CONTENT "QT.ZemvoLocalDbService.VERSION = ${PROJECT_VERSION}
QT.ZemvoLocalDbService.MAJOR_VERSION = ${PROJECT_VERSION_MAJOR}
QT.ZemvoLocalDbService.MINOR_VERSION = ${PROJECT_VERSION_MINOR}
QT.ZemvoLocalDbService.PATCH_VERSION = ${PROJECT_VERSION_PATCH}
QT.ZemvoLocalDbService.name = Qorv.ZemvoLocalDbService
QT.ZemvoLocalDbService.module = Qorv.ZemvoLocalDbService
QT.ZemvoLocalDbService.DEFINES =
QT.ZemvoLocalDbService.includes = ${zemvo_pri_prefix}/${CMAKE_INSTALL_INCLUDEDIR}
QT.ZemvoLocalDbService.private_includes =
QT.ZemvoLocalDbService.libs = ${zemvo_pri_prefix}/${CMAKE_INSTALL_LIBDIR}
QT.ZemvoLocalDbService.depends = core sql
QT.ZemvoLocalDbService.uses = zemvo_qorv_core
QT.ZemvoLocalDbService.module_config = v2
QMAKE_LIBS_ZEMVO_QORV_CORE = ${zemvo_pri_core_libs}
QMAKE_INCDIR_ZEMVO_QORV_CORE = ${zemvo_pri_core_includes}
QT_MODULES += ZemvoLocalDbService
")
install(FILES "${PROJECT_BINARY_DIR}/qmake/$<CONFIG>/qt_ZemvoLocalDbService.pri"
    DESTINATION "${ZEMVO_QMAKE_MODULE_INSTALL_DIR}"
    COMPONENT Development)
