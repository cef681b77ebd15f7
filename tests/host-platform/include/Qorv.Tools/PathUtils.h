/*
 * Offers the lookup of the application-data folder as a static call, which needs no object and is
 * exported from its library.
 */
#pragma once

#include <string>

#if defined(_WIN32)
#if defined(QORV_TOOLS_BUILDING)
#define QORV_TOOLS_API __declspec(dllexport)
#else
#define QORV_TOOLS_API __declspec(dllimport)
#endif
#else
#define QORV_TOOLS_API __attribute__((visibility("default")))
#endif

namespace qorv {

class QORV_TOOLS_API PathUtils
{
public:
    static std::wstring GetAppDataLocalAppFolderPath();
};

} // namespace qorv
