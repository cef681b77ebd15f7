/*
 * Registers commands under wide-string ids with a manager local to each test, then checks what
 * lookup and sending give back. Recording commands keep the parameters of their runs, so a test
 * can tell whether a command ran and with what. The two commands defined here throw or unregister
 * themselves instead. The last test works on the manager pointer behind the static Get and Set,
 * which outlives a single test and so has to be null before and after it.
 */
#include <NorqDevService/CommandManager.h>
#include <ZemvoSupport/RecordingCommand.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using zemvo::support::RecordingCommand;

class ThrowingCommand : public norq::ICommand
{
public:
    void Execute(const norq::CommandParameters&) override { throw std::runtime_error("failed"); }
};

TEST(CommandManagerTest, SendsRegisteredCommandsWithTheirParameters)
{
    norq::CommandManager manager;
    const auto command = std::make_shared<RecordingCommand>();
    manager.RegisterCommand(L"Cmd", command);
    norq::CommandParameters parameters;
    parameters[L"A"] = 5;

    EXPECT_EQ(manager.GetCommand(L"Cmd"), command.get());
    // Sending without parameters still runs the command, with an empty set; this is the run
    // checked below as Runs()[0].
    EXPECT_TRUE(manager.SendCommand(L"Cmd"));
    EXPECT_TRUE(manager.SendCommand(L"Cmd", parameters));

    // Stops the test unless both runs were recorded, since the lines below index them.
    ASSERT_EQ(command->Runs().size(), 2U);
    EXPECT_TRUE(command->Runs()[0].empty());
    EXPECT_EQ(command->Runs()[1], parameters);
}

TEST(CommandManagerTest, UnknownIdsAreNotFoundAndNotSent)
{
    norq::CommandManager manager;
    manager.RegisterCommand(L"Cmd", std::make_shared<RecordingCommand>());

    // Ids are compared with case, so "cmd" does not find "Cmd".
    EXPECT_EQ(manager.GetCommand(L"cmd"), nullptr);
    EXPECT_FALSE(manager.SendCommand(L"Other"));
    EXPECT_FALSE(manager.SendCommand(L"Other", norq::CommandParameters()));
}

TEST(CommandManagerTest, RegisteringAgainReplacesAndNullRemoves)
{
    norq::CommandManager manager;
    const auto first = std::make_shared<RecordingCommand>();
    const auto second = std::make_shared<RecordingCommand>();
    manager.RegisterCommand(L"Cmd", first);
    manager.RegisterCommand(L"Cmd", second);

    EXPECT_EQ(manager.GetCommand(L"Cmd"), second.get());
    // After this the id counts as unknown: lookup gives null and sending gives false.
    manager.RegisterCommand(L"Cmd", nullptr);
    EXPECT_EQ(manager.GetCommand(L"Cmd"), nullptr);
    EXPECT_FALSE(manager.SendCommand(L"Cmd"));
    // Neither command ran: registering does not execute, and the send after the removal reaches
    // neither.
    EXPECT_TRUE(first->Runs().empty());
    EXPECT_TRUE(second->Runs().empty());
}

TEST(CommandManagerTest, WhatACommandThrowsReachesTheSender)
{
    norq::CommandManager manager;
    manager.RegisterCommand(L"Cmd", std::make_shared<ThrowingCommand>());

    // The exception passes through SendCommand instead of turning into a false result.
    EXPECT_THROW(manager.SendCommand(L"Cmd"), std::runtime_error);
}

// Unregisters itself while it runs. The flags are static, so that Execute reads them without
// touching the object, which may be gone by then.
class SelfRemovingCommand : public norq::ICommand
{
public:
    explicit SelfRemovingCommand(norq::CommandManager& manager)
        : m_manager(manager)
    { }
    ~SelfRemovingCommand() override { s_destroyed = true; }

    void Execute(const norq::CommandParameters&) override
    {
        // Drops the manager's reference in the middle of the run, so the object lives on past this
        // line only if the sender holds one too.
        m_manager.RegisterCommand(L"Cmd", nullptr);
        // Copied now because the destructor sets s_destroyed later anyway; the copy tells "during
        // the run" from "after it".
        s_destroyedDuringTheRun = s_destroyed;
    }

    static bool s_destroyed;
    static bool s_destroyedDuringTheRun;

private:
    norq::CommandManager& m_manager;
};

bool SelfRemovingCommand::s_destroyed = false;
bool SelfRemovingCommand::s_destroyedDuringTheRun = false;

TEST(CommandManagerTest, CommandThatUnregistersItselfOutlivesItsRun)
{
    norq::CommandManager manager;
    // The manager holds the only reference.
    manager.RegisterCommand(L"Cmd", std::make_shared<SelfRemovingCommand>(manager));

    EXPECT_TRUE(manager.SendCommand(L"Cmd"));

    EXPECT_FALSE(SelfRemovingCommand::s_destroyedDuringTheRun);
    // The reference held for the run is gone once SendCommand has returned.
    EXPECT_TRUE(SelfRemovingCommand::s_destroyed);
    EXPECT_EQ(manager.GetCommand(L"Cmd"), nullptr);
}

TEST(CommandManagerTest, InstalledManagerIsWhatGetReturns)
{
    norq::CommandManager manager;
    ASSERT_EQ(norq::ICommandManager::Get(), nullptr);

    norq::ICommandManager::Set(&manager);
    EXPECT_EQ(norq::ICommandManager::Get(), &manager);
    // The manager is a local, so the pointer must be cleared before it goes out of scope.
    norq::ICommandManager::Set(nullptr);
    EXPECT_EQ(norq::ICommandManager::Get(), nullptr);
}

} // namespace
