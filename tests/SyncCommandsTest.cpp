/*
 * Checks how the service's SyncComponents and SyncComponent hand their work to whichever command
 * manager is installed: they look a command up by id, send it and return whether the hand-over
 * took place, with the message parameter holding the reason when it did not. Most tests script the
 * manager's answers through a strict mock, so an unexpected or missing call fails the test. The
 * last test installs the platform's own manager with recording commands instead, to see the
 * parameters arrive in Execute.
 */
#include "InstalledCommandManager.h"
#include "ServiceUnderTest.h"

#include <ZemvoInternal/SyncCommandIds.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <NorqCommandInterface/ICommandManager.h>
#include <NorqDevService/CommandManager.h>
#include <ZemvoSupport/RecordingCommand.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using ::testing::Pair;
using ::testing::Property;
using ::testing::Return;
using ::testing::StrictMock;
using ::testing::Throw;
using ::testing::UnorderedElementsAre;
using zemvo::test::Service;

namespace {

const std::wstring kSyncId = qorv::SyncCommandIds::SyncComponents();
const std::wstring kUpdateId = qorv::SyncCommandIds::UpdateComponents();

class MockCommandManager : public norq::ICommandManager
{
public:
    MOCK_METHOD(norq::ICommand*, GetCommand, (const std::wstring& commandId), (override));
    MOCK_METHOD(void, RegisterCommand,
                (const std::wstring& commandId, std::shared_ptr<norq::ICommand> command),
                (override));
    // The two overloads are told apart by argument count. An expectation with one matcher covers
    // only the form without parameters, so a SyncComponents that sent an empty parameter map would
    // fail the test.
    MOCK_METHOD(bool, SendCommand, (const std::wstring& commandId), (override));
    MOCK_METHOD(bool, SendCommand,
                (const std::wstring& commandId, const norq::CommandParameters& parameters),
                (override));
};

// Stands for a registered command where only a non-null pointer from GetCommand matters; the
// mock's SendCommand does not run it.
class NoopCommand : public norq::ICommand
{
public:
    void Execute(const norq::CommandParameters&) override { }
};

// Installs a manager for one test and removes it again.
class SyncCommandsTest : public ::testing::Test
{
protected:
    // Declared before m_installed, so the mock exists before it is installed and is destroyed only
    // after the installer is gone.
    StrictMock<MockCommandManager> m_manager;
    zemvo::test::InstalledCommandManager m_installed { m_manager };
    NoopCommand m_command;
    // Not empty at the start, so that a message the service cleared can be told from one it never
    // touched.
    std::wstring m_message = L"left over from an earlier call";
};

TEST_F(SyncCommandsTest, SyncComponentsSendsTheCommandWithoutParameters)
{
    EXPECT_CALL(m_manager, GetCommand(kSyncId)).WillOnce(Return(&m_command));
    EXPECT_CALL(m_manager, SendCommand(kSyncId)).WillOnce(Return(true));

    EXPECT_TRUE(Service()->SyncComponents(m_message));
    EXPECT_EQ(m_message, L"");
}

TEST_F(SyncCommandsTest, SyncComponentSendsTheIdMappedToTheVersion)
{
    EXPECT_CALL(m_manager, GetCommand(kUpdateId)).WillOnce(Return(&m_command));
    // The component id becomes the map's key and the version its value: "A" and 5 must arrive as
    // one entry whose ToInt gives 5. UnorderedElementsAre rejects further entries, so the first
    // argument, "any key", must not travel along.
    EXPECT_CALL(m_manager,
                SendCommand(kUpdateId,
                            UnorderedElementsAre(
                                Pair(L"A", Property(&norq::CommandParameterValue::ToInt, 5)))))
        .WillOnce(Return(true));

    EXPECT_TRUE(Service()->SyncComponent(L"any key", L"A", 5, m_message));
    EXPECT_EQ(m_message, L"");
}

TEST_F(SyncCommandsTest, CommandsThatFailOnTheirOwnStillCountAsHandedOver)
{
    EXPECT_CALL(m_manager, GetCommand(::testing::_)).WillRepeatedly(Return(&m_command));
    // The manager's false is not passed on: the service reports success with an empty message once
    // the command was found and sent.
    EXPECT_CALL(m_manager, SendCommand(kSyncId)).WillOnce(Return(false));
    EXPECT_CALL(m_manager, SendCommand(kUpdateId, ::testing::_)).WillOnce(Return(false));

    EXPECT_TRUE(Service()->SyncComponents(m_message));
    EXPECT_EQ(m_message, L"");
    // Filled again because the first call emptied it; otherwise the next check would pass even if
    // SyncComponent left the message alone.
    m_message = L"earlier";
    EXPECT_TRUE(Service()->SyncComponent(L"", L"", -1, m_message));
    EXPECT_EQ(m_message, L"");
}

TEST_F(SyncCommandsTest, UnregisteredCommandIsNeverSent)
{
    // No SendCommand is expected here, so the strict mock fails the test if either method sends
    // after a null lookup.
    EXPECT_CALL(m_manager, GetCommand(kSyncId)).WillOnce(Return(nullptr));
    EXPECT_CALL(m_manager, GetCommand(kUpdateId)).WillOnce(Return(nullptr));

    EXPECT_FALSE(Service()->SyncComponents(m_message));
    EXPECT_EQ(m_message, L"未找到命令'XOLSyncComponentsCmd'");
    EXPECT_FALSE(Service()->SyncComponent(L"k", L"A", 5, m_message));
    EXPECT_EQ(m_message, L"未找到命令'XOLUpdateComponentsCmd'");
}

TEST_F(SyncCommandsTest, MissingManagerIsReported)
{
    // Takes the place of the mock installed before the test body. The mock has no expectations
    // here, so a call that still reached it would fail the test.
    norq::ICommandManager::Set(nullptr);

    EXPECT_FALSE(Service()->SyncComponents(m_message));
    EXPECT_EQ(m_message, L"fail to get command manager");
    // Both methods give the same text, so without this the second check could pass on what the
    // first call left.
    m_message.clear();
    EXPECT_FALSE(Service()->SyncComponent(L"k", L"A", 5, m_message));
    EXPECT_EQ(m_message, L"fail to get command manager");
}

TEST_F(SyncCommandsTest, StandardExceptionsBecomeTheMessage)
{
    // The escaped bytes are the UTF-8 form of the two characters expected at the end of the wide
    // message, so what() has to be decoded as UTF-8, not widened byte by byte. This throw comes
    // from the lookup and the next from the send, which covers both stages.
    EXPECT_CALL(m_manager, GetCommand(kSyncId))
        .WillOnce(Throw(std::runtime_error("lookup broke: \xe5\x91\xbd\xe4\xbb\xa4")));
    EXPECT_CALL(m_manager, GetCommand(kUpdateId)).WillOnce(Return(&m_command));
    EXPECT_CALL(m_manager, SendCommand(kUpdateId, ::testing::_))
        .WillOnce(Throw(std::invalid_argument("send broke")));

    EXPECT_FALSE(Service()->SyncComponents(m_message));
    EXPECT_EQ(m_message, L"lookup broke: 命令");
    EXPECT_FALSE(Service()->SyncComponent(L"k", L"A", 5, m_message));
    EXPECT_EQ(m_message, L"send broke");
}

// Only exceptions of the standard hierarchy are the service's to turn into a message; anything
// else the host's side throws is the host's own and reaches it unchanged.
TEST_F(SyncCommandsTest, OtherExceptionsReachTheHost)
{
    // An int does not derive from std::exception, so a handler for that type lets it pass.
    EXPECT_CALL(m_manager, GetCommand(kSyncId)).WillOnce(Throw(42));
    EXPECT_CALL(m_manager, GetCommand(kUpdateId)).WillOnce(Return(&m_command));
    EXPECT_CALL(m_manager, SendCommand(kUpdateId, ::testing::_)).WillOnce(Throw(42));

    EXPECT_THROW(Service()->SyncComponents(m_message), int);
    EXPECT_THROW(Service()->SyncComponent(L"k", L"A", 5, m_message), int);
}

// The same hand-over through the platform's own manager, down to the command's Execute.
TEST(SyncCommandsThroughCommandManagerTest, CommandsRunWithTheirParameters)
{
    // Must outlive the installer below, which is given a reference to it; locals are destroyed in
    // reverse order.
    norq::CommandManager manager;
    const auto sync = std::make_shared<zemvo::support::RecordingCommand>();
    const auto update = std::make_shared<zemvo::support::RecordingCommand>();
    manager.RegisterCommand(kSyncId, sync);
    manager.RegisterCommand(kUpdateId, update);
    const zemvo::test::InstalledCommandManager installed(manager);
    std::wstring message = L"earlier";

    EXPECT_TRUE(qorv::ZemvoLocalDbService::Get()->SyncComponents(message));
    EXPECT_TRUE(qorv::ZemvoLocalDbService::Get()->SyncComponent(L"k", L"组件", 9, message));

    EXPECT_EQ(message, L"");
    // Asserted, not just expected, because the next line indexes the first run.
    ASSERT_EQ(sync->Runs().size(), 1U);
    EXPECT_TRUE(sync->Runs()[0].empty());
    ASSERT_EQ(update->Runs().size(), 1U);
    // Through what every host's parameter value has: ToInt, no comparison.
    const norq::CommandParameters& received = update->Runs()[0];
    ASSERT_EQ(received.size(), 1U);
    ASSERT_EQ(received.count(L"组件"), 1U);
    EXPECT_EQ(received.at(L"组件").ToInt(), 9);
}

} // namespace
