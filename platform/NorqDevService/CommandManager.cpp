/*
 * Maps ids to shared commands and runs a sent command on the caller's stack before SendCommand
 * returns; both overloads end in the same lookup.
 */
#include "CommandManager.h"

#include <utility>

namespace norq {

CommandManager::CommandManager() = default;

CommandManager::~CommandManager() = default;

ICommand* CommandManager::GetCommand(const std::wstring& commandId)
{
    const auto found = m_commands.find(commandId);
    // The pointer is borrowed: it stays valid only while the map or another owner holds the
    // command.
    return found == m_commands.end() ? nullptr : found->second.get();
}

void CommandManager::RegisterCommand(const std::wstring& commandId,
                                     std::shared_ptr<ICommand> command)
{
    // Erasing rather than storing null keeps every mapped pointer non-null, which SendCommand
    // relies on when it calls Execute unchecked.
    if (!command) {
        m_commands.erase(commandId);
        return;
    }
    m_commands[commandId] = std::move(command);
}

bool CommandManager::SendCommand(const std::wstring& commandId)
{
    return SendCommand(commandId, CommandParameters());
}

bool CommandManager::SendCommand(const std::wstring& commandId, const CommandParameters& parameters)
{
    const auto found = m_commands.find(commandId);
    if (found == m_commands.end()) {
        return false;
    }
    // Keeps the command alive should it unregister itself while it runs.
    const std::shared_ptr<ICommand> command = found->second;
    command->Execute(parameters);
    return true;
}

} // namespace norq
