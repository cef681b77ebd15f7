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

if(WIN32 AND NOT CMAKE_RUNTIME_OUTPUT_DIRECTORY)
    # Programs find the project's DLLs beside them, as a Windows build usually has it.
    set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
endif()
