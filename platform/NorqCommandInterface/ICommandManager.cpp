/*
 * Keeps the installed manager in one raw static pointer, null at start; Set overwrites it and
 * deletes nothing.
 */
#include "ICommandManager.h"

namespace norq {

ICommandManager* ICommandManager::s_pInstalled = nullptr;

ICommandManager* ICommandManager::Get()
{
    return s_pInstalled;
}

void ICommandManager::Set(ICommandManager* manager)
{
    s_pInstalled = manager;
}

ICommandManager::~ICommandManager() = default;

} // namespace norq
