#pragma once

#include <NorqCommandInterface/ICommandManager.h>
#include <NorqDevService/NorqDevServiceExport.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace norq {

/// A command manager that keeps its commands by id and runs a command as soon as it is sent.
class NORQDEVSERVICE_EXPORT CommandManager : public ICommandManager
{
public:
    CommandManager();
    ~CommandManager() override;

    CommandManager(const CommandManager&) = delete;
    CommandManager& operator=(const CommandManager&) = delete;

    ICommand* GetCommand(const std::wstring& commandId) override;
    /// Registers the command under the id, replacing any earlier one; a null command
    /// removes the id.
    void RegisterCommand(const std::wstring& commandId, std::shared_ptr<ICommand> command) override;
    bool SendCommand(const std::wstring& commandId) override;
    /// Runs the command's Execute with the parameters; what it throws reaches the caller.
    bool SendCommand(const std::wstring& commandId, const CommandParameters& parameters) override;

private:
    std::unordered_map<std::wstring, std::shared_ptr<ICommand>> m_commands;
};

} // namespace norq
