#pragma once

#include <NorqCommandInterface/CommandParameterValue.h>
#include <NorqCommandInterface/CommandParameters.h>
#include <NorqCommandInterface/ICommand.h>
#include <NorqCommandInterface/NorqCommandInterfaceExport.h>

#include <memory>
#include <string>

namespace norq {

/// The host application's registry of commands, reached through one process-wide slot.
class NORQCOMMANDINTERFACE_EXPORT ICommandManager
{
public:
    /// The installed manager, or nullptr when the host has installed none.
    static ICommandManager* Get();
    /// Installs the manager (nullptr removes it). The caller keeps ownership and keeps the
    /// manager alive while it is installed.
    static void Set(ICommandManager* manager);

    virtual ~ICommandManager();

    /// The command registered under the id, or nullptr.
    virtual ICommand* GetCommand(const std::wstring& commandId) = 0;
    /// Registers the command under the id, replacing any earlier one.
    virtual void RegisterCommand(const std::wstring& commandId, std::shared_ptr<ICommand> command)
        = 0;
    /// Sends the command with an empty parameter set; false when the id is not registered.
    virtual bool SendCommand(const std::wstring& commandId) = 0;
    /// Sends the command with the parameters; false when the id is not registered.
    virtual bool SendCommand(const std::wstring& commandId, const CommandParameters& parameters)
        = 0;

private:
    static ICommandManager* s_pInstalled;
};

} // namespace norq
