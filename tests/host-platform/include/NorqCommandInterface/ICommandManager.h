#pragma once

// Every type of the command interface in one header, as the host's own platform may have it.

#include <memory>
#include <string>
#include <unordered_map>

#if defined(_WIN32)
#if defined(NORQ_COMMAND_INTERFACE_BUILDING)
#define NORQ_COMMAND_INTERFACE_API __declspec(dllexport)
#else
#define NORQ_COMMAND_INTERFACE_API __declspec(dllimport)
#endif
#else
#define NORQ_COMMAND_INTERFACE_API __attribute__((visibility("default")))
#endif

namespace norq {

class NORQ_COMMAND_INTERFACE_API CommandParameterValue
{
public:
    CommandParameterValue();
    // Implicit, as the host declares it.
    // cppcheck-suppress noExplicitConstructor
    CommandParameterValue(int value); // NOLINT(google-explicit-constructor)
    int ToInt() const;

private:
    // An empty value and 0 are one value here: nothing more is promised.
    int m_value;
};

class CommandParameters : public std::unordered_map<std::wstring, CommandParameterValue>
{ };

class NORQ_COMMAND_INTERFACE_API ICommand
{
public:
    virtual ~ICommand();
    virtual void Execute(const CommandParameters& parameters) = 0;
};

class NORQ_COMMAND_INTERFACE_API ICommandManager
{
public:
    static ICommandManager* Get();
    static void Set(ICommandManager* manager);
    virtual ~ICommandManager();

    virtual ICommand* GetCommand(const std::wstring& commandId) = 0;
    virtual void RegisterCommand(const std::wstring& commandId, std::shared_ptr<ICommand> command)
        = 0;
    virtual bool SendCommand(const std::wstring& commandId) = 0;
    virtual bool SendCommand(const std::wstring& commandId, const CommandParameters& parameters)
        = 0;
};

} // namespace norq
