#pragma once

// The ids of the host's two sync commands. Shared by the service and the diagnostic program of
// this repository; not installed and not part of the API.

#include <string>

namespace qorv::SyncCommandIds {

/// Synchronises the whole library; sent without parameters.
inline std::wstring SyncComponents()
{
    return L"XOLSyncComponentsCmd";
}

/// Updates one component to one version; sent with the component id mapped to the version.
inline std::wstring UpdateComponents()
{
    return L"XOLUpdateComponentsCmd";
}

} // namespace qorv::SyncCommandIds
