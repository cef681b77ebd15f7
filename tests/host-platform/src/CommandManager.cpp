/*
 * Stores commands by id and executes them in the caller's thread. Both forms of SendCommand end in
 * a GetCommand lookup, and false means that no command was found, since Execute itself reports
 * nothing back.
 */
#include <NorqDevService/CommandManager.h>

#include <utility>

namespace norq {

ICommand* CommandManager::GetCommand(const std::wstring& commandId)
{
    const auto found = m_commands.find(commandId);
    return found == m_commands.end() ? nullptr : found->second.get();
}

void CommandManager::RegisterCommand(const std::wstring& commandId,
                                     std::shared_ptr<ICommand> command)
{
    // Registering an id again replaces its command and gives up the manager's share in the old
    // one.
    m_commands[commandId] = std::move(command);
}

bool CommandManager::SendCommand(const std::wstring& commandId)
{
    return SendCommand(commandId, CommandParameters());
}

bool CommandManager::SendCommand(const std::wstring& commandId, const CommandParameters& parameters)
{
    ICommand* command = GetCommand(commandId);
    if (!command) {
        return false;
    }
    command->Execute(parameters);
    return true;
}

} // namespace norq
