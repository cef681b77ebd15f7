// Calls every operation of the service once, the way a host module would, with the two sync
// commands registered on the host's own command manager.
//   minimal-host KEY COMPONENT_ID
// Prints one line per operation; exits with 0 when every call ran.

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <NorqCommandInterface/ICommandManager.h>

#include <QCoreApplication>
#include <QStringList>

#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

// The host's manager: what the service needs of one is norq::ICommandManager alone.
class HostCommandManager : public norq::ICommandManager
{
public:
    // The map keeps ownership. The pointer holds until the id is registered again or the manager
    // goes away; an unknown id gives null.
    norq::ICommand* GetCommand(const std::wstring& commandId) override
    {
        const auto found = m_commands.find(commandId);
        return found == m_commands.end() ? nullptr : found->second.get();
    }
    void RegisterCommand(const std::wstring& commandId,
                         std::shared_ptr<norq::ICommand> command) override
    {
        // A second registration under the same id replaces the first command.
        m_commands[commandId] = std::move(command);
    }
    bool SendCommand(const std::wstring& commandId) override
    {
        return SendCommand(commandId, norq::CommandParameters());
    }
    bool SendCommand(const std::wstring& commandId,
                     const norq::CommandParameters& parameters) override
    {
        // False means that no command has this id. True means only that Execute returned, since it
        // reports no result of its own.
        norq::ICommand* command = GetCommand(commandId);
        if (!command) {
            return false;
        }
        command->Execute(parameters);
        return true;
    }

private:
    std::map<std::wstring, std::shared_ptr<norq::ICommand>> m_commands;
};

// Does no syncing: it shows on standard output that the service reached the command, and with
// what.
class PrintingCommand : public norq::ICommand
{
public:
    explicit PrintingCommand(std::string name)
        : m_name(std::move(name))
    { }
    void Execute(const norq::CommandParameters& parameters) override
    {
        std::cout << m_name << " ran with " << parameters.size() << " parameter(s)";
        for (const auto& parameter : parameters) {
            // For the SyncComponent call in main the map holds one entry, the component id with
            // its version, so this prints "update ran with 1 parameter(s), version 2".
            std::cout << ", version " << parameter.second.ToInt();
        }
        std::cout << '\n';
    }

private:
    std::string m_name;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The program's own name counts as the first argument, hence 3 for two operands. Exit code 2
    // keeps wrong usage apart from the 1 of a failed hand-over.
    if (arguments.size() != 3) {
        std::cerr << "usage: minimal-host KEY COMPONENT_ID\n";
        return 2;
    }
    const std::wstring key = arguments.at(1).toStdWString();
    const std::wstring componentId = arguments.at(2).toStdWString();

    HostCommandManager commands;
    commands.RegisterCommand(L"XOLSyncComponentsCmd", std::make_shared<PrintingCommand>("sync"));
    commands.RegisterCommand(L"XOLUpdateComponentsCmd",
                             std::make_shared<PrintingCommand>("update"));
    // Registered as a plain pointer to a local of main, so it has to be in place before the sync
    // calls and is withdrawn after them, while the object still exists.
    norq::ICommandManager::Set(&commands);

    const qorv::ZemvoLocalDbService* service = qorv::ZemvoLocalDbService::Get();

    const std::shared_ptr<qorv::IProjectComponent> component
        = service->GetComponentOfMaxVersion(key, componentId);
    // A null component is a normal outcome here and prints "none".
    std::cout << "component: " << (component ? std::to_string(component->Version) : "none") << '\n';
    std::cout << "syncable at version 1: "
              << service->IsComponentSyncable(key, componentId, 1, false) << '\n';

    std::wstring message;
    const std::int64_t timeStamp = service->GetLastSyncTimeStamp(key, message);
    std::cout << "time stamp: " << timeStamp << '\n';

    const bool synced = service->SyncComponents(message);
    const bool updated = service->SyncComponent(key, componentId, 2, message);
    norq::ICommandManager::Set(nullptr);
    std::cout << "handed over: " << synced << ' ' << updated << '\n';
    // Only the two hand-overs decide the exit code; a component that was not found does not make
    // it 1.
    return synced && updated ? 0 : 1;
}
