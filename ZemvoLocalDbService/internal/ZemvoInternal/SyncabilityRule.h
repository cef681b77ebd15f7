#pragma once

// Whether a component is to be synchronised, given its newest local copy. Shared by the service
// and the diagnostic program of this repository, which applies it to the one lookup it shows;
// not installed and not part of the API.

#include <Qorv.Core/IProjectComponent.h>

namespace qorv::SyncabilityRule {

/// With mustExistLocally: whether there is a local copy. Without: whether there is none or only
/// one older than version.
inline bool IsSyncable(const IProjectComponent* local, int version, bool mustExistLocally)
{
    if (mustExistLocally) {
        return local != nullptr;
    }
    return !local || local->Version < version;
}

} // namespace qorv::SyncabilityRule
