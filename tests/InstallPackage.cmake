# Installs the build into a fresh prefix, for the tests that look at the installed package.
#   cmake -DBUILD_DIR=... -DPREFIX=... [-DCONFIG=...] -P InstallPackage.cmake
include("${CMAKE_CURRENT_LIST_DIR}/InstallTestCommon.cmake")

file(REMOVE_RECURSE "${PREFIX}")
install_build("${PREFIX}")
