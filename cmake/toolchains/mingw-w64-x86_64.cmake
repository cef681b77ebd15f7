# Cross-compiling for 64-bit Windows with Debian's mingw-w64 compilers. The posix-threads ones:
# the win32-threads variant has no std::thread.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<prefix with Qt, SQLite and GoogleTest built for mingw> ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEMVO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEMVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEMVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEMVO_MINGW_TRIPLE}-windres)

# Libraries, headers and packages come from the mingw sysroot and from the prefixes the build
# is pointed at, never from the Linux host's.
set(CMAKE_FIND_ROOT_PATH /usr/${ZEMVO_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs (and gtest_discover_tests at build time) run under 64-bit wine when it is there.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(ZEMVO_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
    if(NOT ZEMVO_WINE64)
        find_program(ZEMVO_WINE64 NAMES wine64)
    endif()
    if(ZEMVO_WINE64)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEMVO_WINE64})
    endif()
endif()
