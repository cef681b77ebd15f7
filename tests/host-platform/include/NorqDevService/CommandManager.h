/*
 * Keeps commands in a map by their id and runs them on request, as one implementation of
 * ICommandManager.
 */
#pragma once

#include <NorqCommandInterface/ICommandManager.h>

#include <map>
#include <memory>
#include <string>

#if defined(_WIN32)
#if defined(NORQ_DEV_SERVICE_BUILDING)
#define NORQ_DEV_SERVICE_API __declspec(dllexport)
#else
#define NORQ_DEV_SERVICE_API __declspec(dllimport)
#endif
#else
#define NORQ_DEV_SERVICE_API __attribute__((visibility("default")))
#endif

namespace norq {

class NORQ_DEV_SERVICE_API CommandManager : public ICommandManager
{
public:
    ICommand* GetCommand(const std::wstring& commandId) override;
    void RegisterCommand(const std::wstring& commandId, std::shared_ptr<ICommand> command) override;
    bool SendCommand(const std::wstring& commandId) override;
    bool SendCommand(const std::wstring& commandId, const CommandParameters& parameters) override;

private:
    // The manager shares ownership, so a pointer from GetCommand stays valid at least until its
    // entry is replaced or the manager is destroyed.
    std::map<std::wstring, std::shared_ptr<ICommand>> m_commands;
};

} // namespace norq
