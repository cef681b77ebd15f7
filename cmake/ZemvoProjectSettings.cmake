# Settings of the service's project and of the stand-ins' project when it is built on its own.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# Only what a library declares for export leaves it, on every platform alike.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

include(GNUInstallDirs)
include(GenerateExportHeader)
include(CMakePackageConfigHelpers)

option(ZEMVO_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

# A project that adds this tree with add_subdirectory gets none of its install rules unless it
# asks: its own install then holds only what it chose.
string(COMPARE EQUAL "${CMAKE_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}" zemvo_top_level)
option(ZEMVO_INSTALL "Add the install rules (components Runtime, Development, Program)"
    ${zemvo_top_level})
unset(zemvo_top_level)
# A host that links the service's shared library expects its own install to carry it.
option(ZEMVO_INSTALL_RUNTIME
    "Without ZEMVO_INSTALL: still install the shared libraries (component Runtime)" ON)

if(WIN32 AND NOT CMAKE_RUNTIME_OUTPUT_DIRECTORY)
    # Programs find the project's DLLs beside them, as a Windows build usually has it.
    set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
endif()
