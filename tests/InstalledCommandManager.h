#pragma once

#include <NorqCommandInterface/ICommandManager.h>

namespace zemvo::test {

/// Installs a command manager as the host's for one scope and removes it again, however the
/// scope is left: a failed assertion never leaves a dangling manager for later tests.
class InstalledCommandManager
{
public:
    explicit InstalledCommandManager(norq::ICommandManager& manager)
    {
        norq::ICommandManager::Set(&manager);
    }
    ~InstalledCommandManager() { norq::ICommandManager::Set(nullptr); }

    InstalledCommandManager(const InstalledCommandManager&) = delete;
    InstalledCommandManager& operator=(const InstalledCommandManager&) = delete;
};

} // namespace zemvo::test
