#pragma once

#include <Qorv.Tools/QorvToolsExport.h>

#include <string>

namespace qorv {

/// Locations of the host application's files.
class QORVTOOLS_EXPORT PathUtils
{
public:
    /// The host's local application-data folder: the environment variable
    /// QORV_LOCAL_APPDATA as it stands when it is set and not empty, otherwise the
    /// platform's generic local data folder followed by "/Qorv". The environment is
    /// read on every call.
    static std::wstring GetAppDataLocalAppFolderPath();
};

} // namespace qorv
