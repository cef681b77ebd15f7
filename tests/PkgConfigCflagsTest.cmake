# The package's pkg-config file alone gives a host the folder of the installed header: asked
# without QorvPlatform, whose folder in the same prefix would hide a wrong one of ours.
#   cmake -DPKG_CONFIG=... -DPREFIX=... -DLIBDIR=... -P PkgConfigCflagsTest.cmake
include("${CMAKE_CURRENT_LIST_DIR}/RunStep.cmake")

set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
run_step("${PKG_CONFIG}" --cflags QorvZemvoLocalDbService)
separate_arguments(flags UNIX_COMMAND "${step_output}")
get_filename_component(include_dir "${PREFIX}/include" REALPATH)
set(found FALSE)
foreach(flag IN LISTS flags)
    if(flag MATCHES "^-I(.+)$")
        get_filename_component(folder "${CMAKE_MATCH_1}" REALPATH)
        if(folder STREQUAL include_dir
                AND EXISTS "${folder}/ZemvoLocalDbService/ZemvoLocalDbService.h")
            set(found TRUE)
        endif()
    endif()
endforeach()
if(NOT found)
    message(FATAL_ERROR "pkg-config --cflags QorvZemvoLocalDbService names no -I${include_dir} "
        "with ZemvoLocalDbService/ZemvoLocalDbService.h in it: ${step_output}")
endif()
