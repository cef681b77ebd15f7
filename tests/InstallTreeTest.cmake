# Fails when the install tree holds a file that is not ours, or, with STANDINS, not one of the
# stand-ins' either: a host that copies the tree must not overwrite its own platform. With
# DEPLOYED (ZEMVO_DEPLOY_RUNTIME) the DLLs beside the program and Qt's driver in sqldrivers/ are
# what the deployment put there on purpose. With BUILD_DIR it then installs the components
# Runtime, Development and Program alone into OURS_PREFIX: they hold the service, its package
# and the program, and no stand-in's file (those are component StandIns).
#   cmake -DPREFIX=... -DSTANDINS=ON|OFF [-DDEPLOYED=ON -DBINDIR=bin]
#         [-DBUILD_DIR=... -DOURS_PREFIX=... -DQT_MAJOR=5|6 [-DCONFIG=...] [-DPROGRAM=ON]]
#         -P InstallTreeTest.cmake
set(platform "Qorv\\.Tools|Qorv\\.Core|NorqCommandInterface|NorqDevService|QorvPlatform")
set(ours_pattern "(Qorv\\.ZemvoLocalDbService|ZemvoLocalDbService|zemvo-localdb|zemvo_localdbservice)")

# Sorts the files below a prefix into foreign, standins and deployed (in the caller's scope).
function(sort_files prefix)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${prefix}" "${prefix}/*")
    set(foreign "")
    set(standins "")
    set(deployed "")
    foreach(file IN LISTS files)
        if(DEPLOYED AND file MATCHES "^${BINDIR}/(sqldrivers/)?[^/]+\\.dll$"
                AND NOT file MATCHES "${ours_pattern}")
            list(APPEND deployed "${file}")
        elseif(file MATCHES "(^|/|lib)(${platform})[/.-]")
            list(APPEND standins "${file}")
        elseif(NOT file MATCHES "${ours_pattern}")
            list(APPEND foreign "${file}")
        endif()
    endforeach()
    foreach(list files foreign standins deployed)
        set(${list} "${${list}}" PARENT_SCOPE)
    endforeach()
endfunction()

if(BUILD_DIR)
    include("${CMAKE_CURRENT_LIST_DIR}/InstallTestCommon.cmake")
    file(REMOVE_RECURSE "${OURS_PREFIX}")
    install_build("${OURS_PREFIX}" Runtime Development Program)
    sort_files("${OURS_PREFIX}")
    if(standins OR foreign)
        list(JOIN standins "\n  " listed)
        list(JOIN foreign "\n  " listed_foreign)
        message(FATAL_ERROR "Runtime, Development and Program hold stand-ins' files:\n  "
            "${listed}\nand what is not ours:\n  ${listed_foreign}")
    endif()
    include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ZemvoNames.cmake")
    zemvo_names(name ${QT_MAJOR})
    set(expected "include/ZemvoLocalDbService/ZemvoLocalDbService.h"
        "include/ZemvoLocalDbService/ZemvoLocalDbServiceVersion.h"
        "cmake/${name_PACKAGE}/${name_PACKAGE}Config.cmake"
        "cmake/${name_PACKAGE}/${name_PACKAGE}ConfigVersion.cmake")
    if(PROGRAM)
        list(APPEND expected "cmake/${name_PACKAGE}/${name_PACKAGE}ProgramTargets.cmake"
            "bin/${name_PROGRAM}")
    endif()
    foreach(ours IN LISTS expected)
        string(REPLACE "." "\\." pattern "${ours}")
        if(NOT files MATCHES "(^|;|/)${pattern}(\\.exe)?(;|$)")
            message(FATAL_ERROR "no ${ours} in Runtime, Development and Program: ${files}")
        endif()
    endforeach()
    string(REPLACE "." "\\." library "${name_LIBRARY}")
    if(NOT files MATCHES "(^|;|/)(lib)?${library}\\.(dll|so\\.)")
        message(FATAL_ERROR "no ${name_LIBRARY} in Runtime: ${files}")
    endif()
endif()

sort_files("${PREFIX}")

if(foreign)
    list(JOIN foreign "\n  " listed)
    message(FATAL_ERROR "not ours in ${PREFIX}:\n  ${listed}")
endif()
if(STANDINS AND NOT standins)
    message(FATAL_ERROR "no stand-in installed in ${PREFIX}")
endif()
if(NOT STANDINS AND standins)
    list(JOIN standins "\n  " listed)
    message(FATAL_ERROR "stand-ins installed in ${PREFIX}:\n  ${listed}")
endif()
list(LENGTH files count)
list(LENGTH deployed deployed_count)
message(STATUS "${count} files, ours or, with the stand-ins, theirs; ${deployed_count} deployed")
