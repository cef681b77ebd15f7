// Calls every operation of the service once, the way a host module would.
//   minimal-host KEY COMPONENT_ID
// Prints one line per operation; exits with 0 when every call ran.

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <NorqCommandInterface/ICommandManager.h>
#include <NorqDevService/CommandManager.h>

#include <QCoreApplication>
#include <QStringList>

#include <iostream>
#include <memory>
#include <string>

namespace {

class PrintingCommand : public norq::ICommand
{
public:
    explicit PrintingCommand(std::string name)
        : m_name(std::move(name))
    { }
    void Execute(const norq::CommandParameters& parameters) override
    {
        std::cout << m_name << " ran with " << parameters.size() << " parameter(s)\n";
    }

private:
    std::string m_name;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::cerr << "usage: minimal-host KEY COMPONENT_ID\n";
        return 2;
    }
    const std::wstring key = arguments.at(1).toStdWString();
    const std::wstring componentId = arguments.at(2).toStdWString();

    norq::CommandManager commands;
    commands.RegisterCommand(L"XOLSyncComponentsCmd", std::make_shared<PrintingCommand>("sync"));
    commands.RegisterCommand(L"XOLUpdateComponentsCmd",
                             std::make_shared<PrintingCommand>("update"));
    norq::ICommandManager::Set(&commands);

    const qorv::ZemvoLocalDbService* service = qorv::ZemvoLocalDbService::Get();

    const std::shared_ptr<qorv::IProjectComponent> component
        = service->GetComponentOfMaxVersion(key, componentId);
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
    return synced && updated ? 0 : 1;
}
