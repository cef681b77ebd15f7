# The names a build installs its parts under, from its Qt major alone, and the text that refuses
# a host of the other major. A Qt 5 build keeps the names of 1.0, which its hosts and the ABI
# baseline know; a Qt 6 build carries the major in every name (as qtkeychain's qt6keychain and
# Qt6Keychain, and KDE's KF6 packages, do), so that both builds install into one prefix and
# neither host finds the other's. What both install alike (the public header, the export and
# version headers) is shared; nothing that differs between them lies at one path.
#
# Functions only: the build includes it, and so do the test scripts (cmake -P), which take the
# names and the refusal from here.

#   zemvo_names(<prefix> <Qt major>) sets in the caller's scope:
#     <prefix>_LIBRARY            the service library's base name (OUTPUT_NAME): the file, the
#                                 SONAME and the -l of a host; on Windows the DLL's name
#     <prefix>_PACKAGE            the CMake package, find_package(<name> CONFIG)
#     <prefix>_PKGCONFIG          the pkg-config module
#     <prefix>_PKGCONFIG_ALIASES  further pkg-config modules that require it (Qt 5: the name
#                                 from before the major was in it)
#     <prefix>_QMAKE_MODULE       the qmake module, QT += <name> (file qt_<name>.pri)
#     <prefix>_QMAKE_FEATURE      the feature file the module loads (<name>.prf)
#     <prefix>_QMAKE_PLATFORM     the module's name for what it uses of the platform
#                                 (QMAKE_LIBS_<NAME> ...): qmake reads every module on its path
#                                 into every project, so the two majors' must not share it
#     <prefix>_PROGRAM            the diagnostic program's base name
#     <prefix>_OTHER_MAJOR        the other Qt major this project builds for
function(zemvo_names prefix major)
    if(NOT major MATCHES "^[56]$")
        message(FATAL_ERROR "zemvo_names: the Qt major is 5 or 6, not '${major}'")
    endif()
    if(major EQUAL 5)
        set(other 6)
        set(dash "")
        set(camel "")
        set(underscore "")
        set(aliases QorvZemvoLocalDbService)
    else()
        set(other 5)
        set(dash "-qt${major}")
        set(camel "Qt${major}")
        set(underscore "_qt${major}")
        set(aliases "")
    endif()
    set(${prefix}_LIBRARY "Qorv.ZemvoLocalDbService${dash}" PARENT_SCOPE)
    set(${prefix}_PACKAGE "QorvZemvoLocalDbService${camel}" PARENT_SCOPE)
    set(${prefix}_PKGCONFIG "QorvZemvoLocalDbService-qt${major}" PARENT_SCOPE)
    set(${prefix}_PKGCONFIG_ALIASES "${aliases}" PARENT_SCOPE)
    set(${prefix}_QMAKE_MODULE "ZemvoLocalDbService${camel}" PARENT_SCOPE)
    set(${prefix}_QMAKE_FEATURE "zemvo_localdbservice${underscore}" PARENT_SCOPE)
    set(${prefix}_QMAKE_PLATFORM "zemvo_platform${underscore}" PARENT_SCOPE)
    set(${prefix}_PROGRAM "zemvo-localdb${dash}" PARENT_SCOPE)
    set(${prefix}_OTHER_MAJOR ${other} PARENT_SCOPE)
endfunction()

#   zemvo_qt_major_refusal(<out> <build major> <host major> <folder> <how a host names the
#                          right build>) sets <out> to the refusal of a Qt <host major> project
#   by the install in <folder>, built for Qt <build major>. The CMake package and the qmake
#   module give it, each with its own syntax for the folder, the host's major and the name.
function(zemvo_qt_major_refusal out build_major host_major folder name)
    string(CONCAT message "${folder} is a build for Qt ${build_major}, this project uses Qt "
        "${host_major}: build the service with -DZEMVO_QT_MAJOR=${host_major} and take ${name}")
    set(${out} "${message}" PARENT_SCOPE)
endfunction()
