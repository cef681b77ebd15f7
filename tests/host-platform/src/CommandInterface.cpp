/*
 * Holds the process-wide pointer to the installed command manager, beside the small bodies of the
 * interface's value type and destructors.
 */
#include <NorqCommandInterface/ICommandManager.h>

namespace norq {

CommandParameterValue::CommandParameterValue()
    : m_value(0)
{ }

CommandParameterValue::CommandParameterValue(int value)
    : m_value(value)
{ }

int CommandParameterValue::ToInt() const
{
    return m_value;
}

ICommand::~ICommand() = default;

namespace {

// Not owned: Set replaces it without deleting the old manager, and Get returns null until one is
// set.
ICommandManager* s_pInstalled = nullptr;

} // namespace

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
