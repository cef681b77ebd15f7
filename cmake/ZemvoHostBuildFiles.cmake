# The files a host that builds without CMake finds the service by: the pkg-config file and the
# qmake module, installed with the component Development. Included by ZemvoPackage.cmake, and by
# tests/host-build-files to write them for a host's platform of its own making. Reads the
# project's version and description, ZEMVO_QT_MAJOR, the names of cmake/ZemvoNames.cmake
# (ZEMVO_NAME_...), ZEMVO_PLATFORM_STANDINS and, with the host's own platform, its targets
# ZEMVO_PLATFORM_TARGETS.

# The pkg-config file and the qmake module are written here, not by extra-cmake-modules'
# ecm_generate_pkgconfig_file and ecm_generate_pri_file: both of those write the install prefix
# CMake was given as an absolute path, where ours are relative to their own place (the .pc
# through ${pcfiledir}, the .pri and the .prf through $$PWD), so a moved prefix keeps working;
# both name dependencies only as pkg-config or qmake modules, which a host's own Qorv.Core is
# not; and they would make every host that builds this tree install ECM. Only the host's own
# platform is named by absolute folders, in both, since it lies in a prefix of its own, found
# where the build found it.
#
# For a host that builds without CMake (qmake: CONFIG += link_pkgconfig, PKGCONFIG += ...): a
# pkg-config file with the same promise as the package, the service's library, its include
# folder, Qt Core and Sql and Qorv.Core. Relative to its own place, so the prefix may move. The
# Qt major is in its name: pkg-config cannot tell which Qt a host builds with, and a host of the
# other major that named ours would get both Qt's. QorvZemvoLocalDbService, the name from before,
# stays for Qt 5.
#
# The host's own platform (ZEMVO_PLATFORM_STANDINS=OFF) is named where it lies: its include and
# library folders, so that a host's -lNorqCommandInterface is found there, and those folders as
# RPATH, since a host that links a platform library needs it on its own search path (the
# installed service finds it through its own RPATH). The stand-ins lie in our prefix.
set(ZEMVO_PKGCONFIG_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH zemvo_pc_to_prefix "/prefix/${ZEMVO_PKGCONFIG_INSTALL_DIR}" "/prefix")
string(REGEX REPLACE "/$" "" zemvo_pc_to_prefix "${zemvo_pc_to_prefix}")
if(ZEMVO_PLATFORM_STANDINS)
    set(zemvo_pc_platform_cflags "")
    set(zemvo_pc_platform_libs "-lQorv.Core")
else()
    set(zemvo_platform_includes "")
    set(zemvo_platform_libdirs "")
    foreach(target IN LISTS ZEMVO_PLATFORM_TARGETS)
        list(APPEND zemvo_platform_includes
            "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>")
        list(APPEND zemvo_platform_libdirs "$<TARGET_LINKER_FILE_DIR:${target}>")
    endforeach()
    # A platform in the system's folders adds none of them: -I/usr/include breaks the C++
    # library's #include_next, and an RPATH of a folder the loader searches anyway only changes
    # its order.
    foreach(kind INCLUDE LINK)
        set(pattern "")
        foreach(folder IN LISTS CMAKE_CXX_IMPLICIT_${kind}_DIRECTORIES)
            string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" folder "${folder}")
            list(APPEND pattern "${folder}")
        endforeach()
        list(JOIN pattern "|" pattern)
        set(zemvo_implicit_${kind} "^(${pattern})/?$")
    endforeach()
    string(CONCAT zemvo_platform_includes
        "$<FILTER:$<REMOVE_DUPLICATES:${zemvo_platform_includes}>,"
        "EXCLUDE,${zemvo_implicit_INCLUDE}>")
    string(CONCAT zemvo_platform_libdirs
        "$<FILTER:$<REMOVE_DUPLICATES:${zemvo_platform_libdirs}>,"
        "EXCLUDE,${zemvo_implicit_LINK}>")
    set(zemvo_pc_platform_cflags
        "$<$<BOOL:${zemvo_platform_includes}>: -I$<JOIN:${zemvo_platform_includes}, -I>>")
    set(zemvo_pc_platform_libs
        "$<$<BOOL:${zemvo_platform_libdirs}>:-L$<JOIN:${zemvo_platform_libdirs}, -L> >")
    if(NOT WIN32)
        set(rpath_flag "-Wl$<COMMA>-rpath$<COMMA>")
        string(APPEND zemvo_pc_platform_libs "$<$<BOOL:${zemvo_platform_libdirs}>:"
            "${rpath_flag}$<JOIN:${zemvo_platform_libdirs}, ${rpath_flag}> >")
    endif()
    string(APPEND zemvo_pc_platform_libs "$<TARGET_LINKER_FILE:Qorv::Core>")
endif()
file(GENERATE
    OUTPUT "${PROJECT_BINARY_DIR}/pkgconfig/$<CONFIG>/${ZEMVO_NAME_PKGCONFIG}.pc"
    CONTENT "prefix=\${pcfiledir}/${zemvo_pc_to_prefix}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}

Name: ${ZEMVO_NAME_PKGCONFIG}
Description: ${PROJECT_DESCRIPTION}
Version: ${PROJECT_VERSION}
Requires: Qt${ZEMVO_QT_MAJOR}Core Qt${ZEMVO_QT_MAJOR}Sql
Libs: -L\${libdir} -l${ZEMVO_NAME_LIBRARY} ${zemvo_pc_platform_libs}
Cflags: -I\${includedir}${zemvo_pc_platform_cflags}
")
set(zemvo_pc_files "${PROJECT_BINARY_DIR}/pkgconfig/$<CONFIG>/${ZEMVO_NAME_PKGCONFIG}.pc")
foreach(alias IN LISTS ZEMVO_NAME_PKGCONFIG_ALIASES)
    file(GENERATE
        OUTPUT "${PROJECT_BINARY_DIR}/pkgconfig/$<CONFIG>/${alias}.pc"
        CONTENT "Name: ${alias}
Description: ${PROJECT_DESCRIPTION}, the same as ${ZEMVO_NAME_PKGCONFIG}
Version: ${PROJECT_VERSION}
Requires: ${ZEMVO_NAME_PKGCONFIG} = ${PROJECT_VERSION}
")
    list(APPEND zemvo_pc_files "${PROJECT_BINARY_DIR}/pkgconfig/$<CONFIG>/${alias}.pc")
endforeach()
install(FILES ${zemvo_pc_files}
    DESTINATION "${ZEMVO_PKGCONFIG_INSTALL_DIR}"
    COMPONENT Development)

# The same as a qmake module, the way KDE Frameworks install theirs: with QMAKEPATH=<prefix> a
# qmake host writes QT += ZemvoLocalDbService (Qt 6: ZemvoLocalDbServiceQt6). Qorv.Core comes
# in as the module's "use", with the host's own platform also its include and library folders.
# qmake reads every module file on its path into every project, so what concerns only a project
# that uses the module is in a feature file that the module's CONFIG loads: the refusal of a
# host of the other Qt major (it would load both Qt's) and the RPATH of the host's own platform.
# Every name in the module file carries the major, its "use" too: with both majors' modules on
# the path, neither may set what the other reads.
set(ZEMVO_QMAKE_MODULE_INSTALL_DIR "mkspecs/modules")
set(ZEMVO_QMAKE_FEATURE_INSTALL_DIR "mkspecs/features")
set(module "${ZEMVO_NAME_QMAKE_MODULE}")
string(TOUPPER "${ZEMVO_NAME_QMAKE_PLATFORM}" use)
file(RELATIVE_PATH zemvo_pri_to_prefix "/prefix/${ZEMVO_QMAKE_MODULE_INSTALL_DIR}" "/prefix")
string(REGEX REPLACE "/$" "" zemvo_pri_to_prefix "${zemvo_pri_to_prefix}")
set(zemvo_pri_prefix "$$PWD/${zemvo_pri_to_prefix}")
if(ZEMVO_PLATFORM_STANDINS)
    set(zemvo_pri_platform_libs "-L${zemvo_pri_prefix}/${CMAKE_INSTALL_LIBDIR} -lQorv.Core")
    set(zemvo_pri_platform_includes "")
    set(zemvo_pri_platform_libdirs "")
else()
    set(zemvo_pri_platform_libs "$<TARGET_LINKER_FILE:Qorv::Core>")
    set(zemvo_pri_platform_includes "$<JOIN:${zemvo_platform_includes}, >")
    set(zemvo_pri_platform_libdirs "$<JOIN:${zemvo_platform_libdirs}, >")
endif()
file(GENERATE
    OUTPUT "${PROJECT_BINARY_DIR}/qmake/$<CONFIG>/qt_${module}.pri"
    CONTENT "QT.${module}.VERSION = ${PROJECT_VERSION}
QT.${module}.MAJOR_VERSION = ${PROJECT_VERSION_MAJOR}
QT.${module}.MINOR_VERSION = ${PROJECT_VERSION_MINOR}
QT.${module}.PATCH_VERSION = ${PROJECT_VERSION_PATCH}
QT.${module}.name = ${ZEMVO_NAME_LIBRARY}
QT.${module}.module = ${ZEMVO_NAME_LIBRARY}
QT.${module}.DEFINES =
QT.${module}.CONFIG = ${ZEMVO_NAME_QMAKE_FEATURE}
QT.${module}.includes = ${zemvo_pri_prefix}/${CMAKE_INSTALL_INCLUDEDIR}
QT.${module}.private_includes =
QT.${module}.libs = ${zemvo_pri_prefix}/${CMAKE_INSTALL_LIBDIR}
QT.${module}.depends = core sql
QT.${module}.uses = ${ZEMVO_NAME_QMAKE_PLATFORM}
QT.${module}.module_config = v2
QMAKE_LIBS_${use} = ${zemvo_pri_platform_libs}
QMAKE_INCDIR_${use} = ${zemvo_pri_platform_includes}
QMAKE_LIBDIR_${use} = ${zemvo_pri_platform_libdirs}
QT_MODULES += ${module}
")
file(RELATIVE_PATH zemvo_prf_to_prefix "/prefix/${ZEMVO_QMAKE_FEATURE_INSTALL_DIR}" "/prefix")
string(REGEX REPLACE "/$" "" zemvo_prf_to_prefix "${zemvo_prf_to_prefix}")
zemvo_names(zemvo_other ${ZEMVO_NAME_OTHER_MAJOR})
zemvo_qt_major_refusal(zemvo_qmake_refusal ${ZEMVO_QT_MAJOR} "$$QT_MAJOR_VERSION"
    "$$clean_path($$PWD/${zemvo_prf_to_prefix})" "QT += ${zemvo_other_QMAKE_MODULE}")
file(GENERATE
    OUTPUT "${PROJECT_BINARY_DIR}/qmake/$<CONFIG>/${ZEMVO_NAME_QMAKE_FEATURE}.prf"
    CONTENT "# Loaded by QT += ${module}.
!equals(QT_MAJOR_VERSION, ${ZEMVO_QT_MAJOR}): \\
    error(\"${zemvo_qmake_refusal}\")
QMAKE_RPATHDIR *= ${zemvo_pri_platform_libdirs}
")
install(FILES "${PROJECT_BINARY_DIR}/qmake/$<CONFIG>/qt_${module}.pri"
    DESTINATION "${ZEMVO_QMAKE_MODULE_INSTALL_DIR}"
    COMPONENT Development)
install(FILES "${PROJECT_BINARY_DIR}/qmake/$<CONFIG>/${ZEMVO_NAME_QMAKE_FEATURE}.prf"
    DESTINATION "${ZEMVO_QMAKE_FEATURE_INSTALL_DIR}"
    COMPONENT Development)
unset(module)
unset(use)
