# Fails when the install tree holds a file that is not ours, or, with STANDINS, not one of the
# stand-ins' either: a host that copies the tree must not overwrite its own platform. With
# DEPLOYED (ZEMVO_DEPLOY_RUNTIME) the DLLs beside the program and Qt's driver in sqldrivers/ are
# what the deployment put there on purpose.
#   cmake -DPREFIX=... -DSTANDINS=ON|OFF [-DDEPLOYED=ON -DBINDIR=bin] -P InstallTreeTest.cmake
set(platform "Qorv\\.Tools|Qorv\\.Core|NorqCommandInterface|NorqDevService|QorvPlatform")
set(ours_pattern "(Qorv\\.ZemvoLocalDbService|ZemvoLocalDbService|zemvo-localdb)")

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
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
