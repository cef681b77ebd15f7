# Installs the build staged, as a packager does (DESTDIR set): every file, the deployed DLLs and
# Qt's driver among them where the build deploys its runtime, lands below DESTDIR, the same files
# as in an install without it, and nothing at the prefix itself.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DREFERENCE=<a prefix installed without DESTDIR>
#         [-DCONFIG=...] -P DestdirInstallTest.cmake
include("${CMAKE_CURRENT_LIST_DIR}/InstallTestCommon.cmake")

set(prefix "${WORK_DIR}/prefix")
set(stage "${WORK_DIR}/stage")
set(ENV{DESTDIR} "${stage}")
install_build("${prefix}")
unset(ENV{DESTDIR})

if(EXISTS "${prefix}")
    file(GLOB_RECURSE outside LIST_DIRECTORIES true "${prefix}/*")
    list(JOIN outside "\n  " listed)
    message(FATAL_ERROR "the staged install wrote to the prefix itself:\n  ${prefix}\n  ${listed}")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE "${stage}${prefix}" "${stage}${prefix}/*")
file(GLOB_RECURSE expected LIST_DIRECTORIES false RELATIVE "${REFERENCE}" "${REFERENCE}/*")
list(SORT staged)
list(SORT expected)
if(NOT staged STREQUAL expected)
    set(missing ${expected})
    list(REMOVE_ITEM missing ${staged})
    set(extra ${staged})
    list(REMOVE_ITEM extra ${expected})
    list(JOIN missing "\n  " missing)
    list(JOIN extra "\n  " extra)
    message(FATAL_ERROR "the staged install differs from ${REFERENCE}:\nmissing:\n  ${missing}\n"
        "extra:\n  ${extra}")
endif()
list(LENGTH staged count)
message(STATUS "${count} files staged below ${stage}")
