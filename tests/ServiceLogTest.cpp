// What the service's logging category says, each message under the condition that causes it.

#include "ChildProcess.h"
#include "InstalledCommandManager.h"
#include "LocalLibraryFixture.h"
#include "QtMessageGuard.h"
#include "ServiceUnderTest.h"
#include "TestAppData.h"
#include "WriterProcess.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <NorqDevService/CommandManager.h>
#include <ZemvoSupport/RecordingCommand.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

using zemvo::test::LocalLibraryFixture;
using zemvo::test::Service;
using zemvo::test::ServiceLog;
using zemvo::test::UniqueLibraryKey;

namespace {

QString Quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString Quoted(const std::wstring& text)
{
    return Quoted(QString::fromStdWString(text));
}

QString Library(const LocalLibraryFixture& library)
{
    return QStringLiteral("library ") + Quoted(library.Key()) + QStringLiteral(": ");
}

void AddSeven(LocalLibraryFixture& library)
{
    library.CreateComponentTable();
    library.AddComponent(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("n"),
                         QStringLiteral("p"), QStringLiteral("c"));
}

// ---------------------------------------------------------------------------------------------
// Lookups that find nothing, in this process

struct EmptyLookupCase
{
    ZEMVO_PRINT_CASE_BY_NAME(EmptyLookupCase)
    const char* name;
    std::function<void(LocalLibraryFixture&)> prepare;
    const char* expectedStart; ///< after "component '7' in library 'K': " or "library 'K': "
    bool namesComponent;
    const char* expectedError; ///< the driver's own words, or nullptr
    const char* expectedQtWarning = nullptr;
};

class EmptyLookupLogTest : public ::testing::TestWithParam<EmptyLookupCase>
{ };

// One debug message per lookup, naming the key, the id where the lookup got that far, the
// database's path and the driver's error.
TEST_P(EmptyLookupLogTest, SaysWhyInOneDebugMessage)
{
    const EmptyLookupCase& c = GetParam();
    LocalLibraryFixture library(UniqueLibraryKey());
    c.prepare(library);
    std::optional<zemvo::test::ExpectedQtWarning> qtWarning;
    if (c.expectedQtWarning) {
        qtWarning.emplace(QString::fromUtf8(c.expectedQtWarning));
    }
    const ServiceLog log;

    ASSERT_EQ(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);

    const QStringList messages = log.Messages();
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.Messages(QtDebugMsg), messages);
    const QString& message = messages.first();
    const QString start = (c.namesComponent ? QStringLiteral("component '7' in ") : QString())
        + Library(library) + QString::fromUtf8(c.expectedStart);
    EXPECT_TRUE(message.startsWith(start)) << message.toStdString();
    EXPECT_TRUE(message.contains(Quoted(library.DatabasePath()))) << message.toStdString();
    if (c.expectedError) {
        EXPECT_TRUE(message.endsWith(QString::fromUtf8(c.expectedError))) << message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    ServiceLogTest, EmptyLookupLogTest,
    ::testing::Values(
        EmptyLookupCase { "NoDatabaseFile", [](LocalLibraryFixture&) {}, "no database file", false,
                          nullptr },
        EmptyLookupCase { "NoRow",
                          [](LocalLibraryFixture& library) {
                              library.CreateComponentTable();
                              library.AddComponent(QStringLiteral("8"), QStringLiteral("1"),
                                                   QString(), QString(), QString());
                          },
                          "no row with that id in", true, nullptr },
        EmptyLookupCase { "NoVersionColumn",
                          [](LocalLibraryFixture& library) {
                              library.ExecuteSql("CREATE TABLE ComponentId (Id TEXT, Name TEXT);"
                                                 "INSERT INTO ComponentId VALUES ('7', 'n');");
                          },
                          "the query does not prepare on", true,
                          "no such column: Version Unable to execute statement" },
        // Id and Version are named by the query: unlike the other columns, neither reads empty.
        EmptyLookupCase { "NoIdColumn",
                          [](LocalLibraryFixture& library) {
                              library.ExecuteSql("CREATE TABLE ComponentId (Version INTEGER);"
                                                 "INSERT INTO ComponentId VALUES (3);");
                          },
                          "the query does not prepare on", true,
                          "no such column: Id Unable to execute statement" },
        EmptyLookupCase { "NoComponentTable",
                          [](LocalLibraryFixture& library) {
                              library.ExecuteSql("CREATE TABLE Other (Id TEXT);");
                          },
                          "the query does not prepare on", true,
                          "no such table: ComponentId Unable to execute statement" },
        EmptyLookupCase {
            "NotADatabase",
            [](LocalLibraryFixture& library) { library.WriteDatabaseBytes(QByteArray(4096, 'x')); },
            "the query does not prepare on", true,
            "file is not a database Unable to execute statement" },
        EmptyLookupCase {
            "PathIsAFolder", [](LocalLibraryFixture& library) { library.MakeDatabaseAFolder(); },
            "cannot open", false, "unable to open database file Error opening database" }),
    zemvo::test::CaseName());

// The second lookup of a key whose database cannot be opened finds its connection registered
// and takes it out of Qt's registry unopened, so that Qt does not warn on its own: the service
// says why in one message of its own.
TEST(ServiceLogTest, RegisteredConnectionThatDoesNotOpen)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    library.MakeDatabaseAFolder();
    ASSERT_EQ(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);
    const ServiceLog log;

    ASSERT_EQ(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);

    const QStringList messages = log.Messages(QtDebugMsg);
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.first().startsWith(Library(library) + QStringLiteral("cannot open ")
                                            + Quoted(library.DatabasePath())))
        << messages.first().toStdString();
}

// Nothing at all for a lookup that finds its row, debug messages on or off, first lookup of the
// key or a later one.
TEST(ServiceLogTest, FoundRowSaysNothing)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    AddSeven(library);
    const ServiceLog log;

    ASSERT_NE(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);
    ASSERT_NE(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);
    EXPECT_FALSE(Service()->IsComponentSyncable(library.Key(), L"7", 1, false));

    EXPECT_EQ(log.Messages(), QStringList());
}

// A real lock, held by another process past the driver's busy timeout.
TEST(ServiceLogTest, LockHeldByAnotherProcess)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    zemvo::test::CreateWriterLibrary(library, false);
    zemvo::test::WriterProcess writer;
    ASSERT_TRUE(writer.Serve(library.DatabasePath(), QStringLiteral("journal")));
    ASSERT_TRUE(writer.Lock()) << writer.Errors().toStdString();
    const ServiceLog log;

    EXPECT_EQ(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);

    ASSERT_TRUE(writer.Unlock()) << writer.Errors().toStdString();
    ASSERT_TRUE(writer.Quit()) << writer.Errors().toStdString();
    library.AdoptDatabaseChanges();
    const QStringList messages = log.Messages(QtDebugMsg);
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    // Preparing reads the schema, which waits for the lock as long as the busy timeout allows.
    EXPECT_EQ(messages.first(),
              QStringLiteral("component '7' in ") + Library(library)
                  + QStringLiteral("the query does not prepare on ")
                  + Quoted(library.DatabasePath())
                  + QStringLiteral(": database is locked Unable to execute statement"));
}

// ---------------------------------------------------------------------------------------------
// What a host must fix: warnings

// A real second thread: warned once per key and thread, said in a debug message after that.
// The host's connection under a key's name, of a thread of the host's: Qt hands it out only
// there, so the service cannot tell whose library it is, says so, and leaves it alone.
TEST(ServiceLogTest, ConnectionNameTakenOnAnotherThreadIsLeftAlone)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    AddSeven(library);
    const QString name = QString::fromStdWString(library.Key());
    std::mutex mutex;
    std::condition_variable changed;
    bool added = false;
    bool looked = false;
    std::thread host([&] {
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name)
            .setDatabaseName(QStringLiteral(":memory:"));
        std::unique_lock<std::mutex> lock(mutex);
        added = true;
        changed.notify_all();
        changed.wait(lock, [&] { return looked; });
        QSqlDatabase::removeDatabase(name);
    });
    const QString warningText = Library(library) + QStringLiteral("the connection name ")
        + Quoted(name)
        + QStringLiteral(" is taken by a connection of another thread, which is left alone, so ")
        + Quoted(library.DatabasePath()) + QStringLiteral(" is not read");
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return added; });
        const zemvo::test::ExpectedQtWarning qtWarning(
            QStringLiteral("requested database does not belong to the calling thread"));
        const zemvo::test::ExpectedQtWarning serviceWarning(warningText);
        const ServiceLog log;

        EXPECT_EQ(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);

        EXPECT_EQ(log.Messages(QtWarningMsg),
                  QStringList {
                      warningText
                      + QStringLiteral("; give that connection a name that is no library key") });
        looked = true;
        changed.notify_all();
    }
    host.join();

    // With the name free again, the key's library is read.
    EXPECT_NE(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);
}

// The host's own connection under a key's name is left exactly as it is: not opened, not
// closed, its in-memory database and table kept. The lookup finds nothing and the service warns
// once for the key.
TEST(ServiceLogTest, ConnectionNameTakenByTheHostIsLeftAlone)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    AddSeven(library);
    const QString name = QString::fromStdWString(library.Key());
    {
        QSqlDatabase host = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        host.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(host.open());
        ASSERT_TRUE(QSqlQuery(host).exec(QStringLiteral("CREATE TABLE HostTable (x)")));
        ASSERT_TRUE(QSqlQuery(host).exec(QStringLiteral("INSERT INTO HostTable VALUES (42)")));
    }
    const QString warningText = Library(library) + QStringLiteral("the connection name ")
        + Quoted(name)
        + QStringLiteral(" is taken by a connection to ':memory:' (driver QSQLITE), ")
        + QStringLiteral("which is left alone, so ") + Quoted(library.DatabasePath())
        + QStringLiteral(" is not read");
    {
        const zemvo::test::ExpectedQtWarning serviceWarning(warningText);
        const ServiceLog log;

        EXPECT_EQ(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);
        EXPECT_TRUE(Service()->IsComponentSyncable(library.Key(), L"7", 1, false));

        EXPECT_EQ(log.Messages(QtWarningMsg),
                  QStringList {
                      warningText
                      + QStringLiteral("; give that connection a name that is no library key") });
        EXPECT_EQ(log.Messages(QtDebugMsg), QStringList { warningText });
    }

    QSqlDatabase host = QSqlDatabase::database(name, false);
    EXPECT_TRUE(host.isOpen());
    EXPECT_EQ(host.databaseName(), QStringLiteral(":memory:"));
    QSqlQuery query(host);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT x FROM HostTable")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 42);
    query = QSqlQuery();
    host = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);

    // With the name free again, the key's library is read.
    EXPECT_NE(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);
}

// Connections a host made under two keys' names, neither the key's library: a host's driver
// that is not loaded here (an invalid connection, yet no sign that ours is missing) and a
// closed SQLite connection to a file of the host's that does not exist yet. Each key is warned
// about once, naming the connection as it is, and both are left as they were: nothing opened,
// so no file created.
TEST(ServiceLogTest, HostConnectionsUnderTwoKeysAreEachWarnedAboutAndLeftAlone)
{
    LocalLibraryFixture otherDriver(UniqueLibraryKey());
    LocalLibraryFixture closedFile(UniqueLibraryKey());
    AddSeven(otherDriver);
    AddSeven(closedFile);
    const QString otherDriverName = QString::fromStdWString(otherDriver.Key());
    const QString closedFileName = QString::fromStdWString(closedFile.Key());
    const QTemporaryDir hostFolder;
    ASSERT_TRUE(hostFolder.isValid());
    const QString hostFile = hostFolder.filePath(QStringLiteral("host.db"));
    {
        const zemvo::test::ExpectedQtWarning notLoaded(QStringLiteral("QPSQL driver not loaded"));
        const zemvo::test::ExpectedQtWarning available(QStringLiteral("available drivers"));
        // Without its driver a connection keeps no database name.
        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), otherDriverName);
    }
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), closedFileName).setDatabaseName(hostFile);
    const auto taken = [](const LocalLibraryFixture& library, const QString& connection) {
        return Library(library) + QStringLiteral("the connection name ") + Quoted(library.Key())
            + QStringLiteral(" is taken by a connection to ") + connection
            + QStringLiteral(", which is left alone, so ") + Quoted(library.DatabasePath())
            + QStringLiteral(" is not read");
    };
    const QString otherDriverText = taken(otherDriver, QStringLiteral("'' (driver QPSQL)"));
    const QString closedFileText
        = taken(closedFile, Quoted(hostFile) + QStringLiteral(" (driver QSQLITE)"));
    const QString advice = QStringLiteral("; give that connection a name that is no library key");
    {
        const zemvo::test::ExpectedQtWarning otherDriverWarning(otherDriverText);
        const zemvo::test::ExpectedQtWarning closedFileWarning(closedFileText);
        const ServiceLog log;

        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(Service()->GetComponentOfMaxVersion(otherDriver.Key(), L"7"), nullptr);
            EXPECT_EQ(Service()->GetComponentOfMaxVersion(closedFile.Key(), L"7"), nullptr);
        }

        EXPECT_EQ(log.Messages(QtWarningMsg),
                  (QStringList { otherDriverText + advice, closedFileText + advice }));
        EXPECT_EQ(log.Messages(QtDebugMsg), (QStringList { otherDriverText, closedFileText }));
    }

    EXPECT_EQ(QSqlDatabase::database(otherDriverName, false).driverName(), QStringLiteral("QPSQL"));
    EXPECT_FALSE(QSqlDatabase::database(closedFileName, false).isOpen());
    EXPECT_FALSE(QFileInfo::exists(hostFile));
    QSqlDatabase::removeDatabase(otherDriverName);
    QSqlDatabase::removeDatabase(closedFileName);
}

// ---------------------------------------------------------------------------------------------
// Time stamps and hand-overs

TEST(ServiceLogTest, TimeStampFailuresNameTheKeyAndPath)
{
    LocalLibraryFixture missing(UniqueLibraryKey());
    LocalLibraryFixture unreadable(UniqueLibraryKey());
    unreadable.WriteTimeStampBytes("soon");
    const ServiceLog log;
    std::wstring message;

    EXPECT_EQ(Service()->GetLastSyncTimeStamp(missing.Key(), message), -1);
    EXPECT_EQ(Service()->GetLastSyncTimeStamp(unreadable.Key(), message), -1);

    EXPECT_EQ(log.Messages(QtDebugMsg),
              (QStringList { Library(missing)
                                 + QStringLiteral("no time stamp: time stamp file not "
                                                  "exist ")
                                 + Quoted(missing.TimeStampPath()),
                             Library(unreadable)
                                 + QStringLiteral("no time stamp: fail to parse time stamp to "
                                                  "int64_t in ")
                                 + Quoted(unreadable.TimeStampPath()) }));
}

// A host's command manager that has every command and answers false when asked to send one,
// or whose command throws while it is sent.
class AnsweringCommandManager : public norq::ICommandManager
{
public:
    explicit AnsweringCommandManager(bool throws)
        : m_throws(throws)
    { }

    norq::ICommand* GetCommand(const std::wstring&) override { return &m_command; }
    void RegisterCommand(const std::wstring&, std::shared_ptr<norq::ICommand>) override { }
    bool SendCommand(const std::wstring&) override { return Answer(); }
    bool SendCommand(const std::wstring&, const norq::CommandParameters&) override
    {
        return Answer();
    }

private:
    bool Answer() const
    {
        if (m_throws) {
            throw std::runtime_error("the command failed to start");
        }
        return false;
    }

    bool m_throws;
    zemvo::support::RecordingCommand m_command;
};

TEST(ServiceLogTest, HandOversSayWhatBecameOfTheCommand)
{
    const ServiceLog log;
    std::wstring message;
    {
        AnsweringCommandManager manager(false);
        const zemvo::test::InstalledCommandManager installed(manager);
        EXPECT_TRUE(Service()->SyncComponents(message));
        EXPECT_TRUE(Service()->SyncComponent(L"k", L"A", 5, message));
    }
    {
        AnsweringCommandManager manager(true);
        const zemvo::test::InstalledCommandManager installed(manager);
        EXPECT_FALSE(Service()->SyncComponents(message));
        EXPECT_FALSE(Service()->SyncComponent(L"k", L"A", 5, message));
        EXPECT_EQ(message, L"the command failed to start");
    }

    EXPECT_EQ(log.Messages(QtDebugMsg),
              (QStringList { QStringLiteral("command 'XOLSyncComponentsCmd' handed to the "
                                            "command manager, which answered false"),
                             QStringLiteral("command 'XOLUpdateComponentsCmd' with 'A' = 5 handed "
                                            "to the command manager, which answered false"),
                             QStringLiteral("command 'XOLSyncComponentsCmd' not handed over: the "
                                            "command failed to start"),
                             QStringLiteral("command 'XOLUpdateComponentsCmd' not handed over: "
                                            "the command failed to start") }));
}

TEST(ServiceLogTest, HandOversSayWhatTheManagerAnswered)
{
    const ServiceLog log;
    std::wstring message;
    EXPECT_FALSE(Service()->SyncComponents(message));
    {
        norq::CommandManager manager;
        const zemvo::test::InstalledCommandManager installed(manager);
        manager.RegisterCommand(L"XOLUpdateComponentsCmd",
                                std::make_shared<zemvo::support::RecordingCommand>());
        EXPECT_TRUE(Service()->SyncComponent(L"k", L"A", 5, message));
        EXPECT_FALSE(Service()->SyncComponents(message));
    }

    EXPECT_EQ(
        log.Messages(QtDebugMsg),
        (QStringList { QStringLiteral("command 'XOLSyncComponentsCmd' not handed over: fail to get "
                                      "command manager"),
                       QStringLiteral("command 'XOLUpdateComponentsCmd' with 'A' = 5 handed to the "
                                      "command manager, which answered true"),
                       QStringLiteral(u"command 'XOLSyncComponentsCmd' not handed over: "
                                      u"未找到命令'XOLSyncComponentsCmd'") }));
}

// ---------------------------------------------------------------------------------------------
// In a process of its own, with the logging rules a host has by default. The probe prints every
// Qt message that the rules let through to its handler.

struct ProbeRun
{
    QString out;
    QString err;
};

ProbeRun RunProbe(const QString& appDataFolder, const QStringList& arguments,
                  const QString& loggingRules = QString())
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QORV_LOCAL_APPDATA"), appDataFolder);
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    environment.remove(QStringLiteral("QT_LOGGING_CONF"));
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    if (!loggingRules.isEmpty()) {
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
    }
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(ZEMVO_PATH_PROBE), arguments);
    // Only a hung probe waits this out; valgrind on a loaded machine stays far below it.
    EXPECT_TRUE(probe.waitForFinished(120000)) << "probe did not finish";
    zemvo::test::NoteIfNeverRan(probe);
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    ProbeRun run;
    // Windows' text mode ends the lines in CR LF.
    run.err = QString::fromUtf8(probe.readAllStandardError()).remove(QLatin1Char('\r'));
    EXPECT_EQ(probe.exitCode(), 0) << run.err.toStdString();
    run.out = QString::fromUtf8(probe.readAllStandardOutput()).remove(QLatin1Char('\r'));
    return run;
}

// The default rules: nothing at all for found rows; with the category's debug messages
// switched on by QT_LOGGING_RULES, still nothing for them and one line for the one that is not
// found.
TEST(ServiceLogTest, DefaultRulesPrintNothingForFoundRows)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    AddSeven(library);
    const QString key = QString::fromStdWString(library.Key());
    const QStringList found
        = { QStringLiteral("component"), key, QStringLiteral("7"), key, QStringLiteral("7") };

    const ProbeRun quiet = RunProbe(zemvo::test::AppDataFolder(), found);
    EXPECT_EQ(quiet.out, QStringLiteral("1\tn\n1\tn"));
    EXPECT_EQ(quiet.err, QString());
    const ProbeRun notFound
        = RunProbe(zemvo::test::AppDataFolder(), found + QStringList { key, QStringLiteral("8") });
    EXPECT_EQ(notFound.err, QString());

    const ProbeRun debug
        = RunProbe(zemvo::test::AppDataFolder(), found + QStringList { key, QStringLiteral("8") },
                   QStringLiteral("qorv.zemvo.localdb.debug=true"));
    EXPECT_EQ(debug.out, QStringLiteral("1\tn\n1\tn\nnone"));
    EXPECT_EQ(debug.err,
              QStringLiteral("qorv.zemvo.localdb: component '8' in library ") + Quoted(key)
                  + QStringLiteral(": no row with that id in ") + Quoted(library.DatabasePath())
                  + QLatin1Char('\n'));
}

// A real run without Qt's SQLite driver: Qt looks only in a plugin folder without sqldrivers/.
// One warning for the process, with the folder Qt searched and what to ship, however many keys
// and lookups; with debug messages on, one line for each lookup after it.
TEST(ServiceLogTest, MissingDriverWarnsOncePerProcess)
{
    LocalLibraryFixture first(UniqueLibraryKey());
    LocalLibraryFixture second(UniqueLibraryKey());
    AddSeven(first);
    AddSeven(second);
    const QTemporaryDir plugins;
    ASSERT_TRUE(plugins.isValid());
    const QString firstKey = QString::fromStdWString(first.Key());
    const QString secondKey = QString::fromStdWString(second.Key());
    const QStringList arguments = { QStringLiteral("--plugin-folder"),
                                    plugins.path(),
                                    QStringLiteral("component"),
                                    firstKey,
                                    QStringLiteral("7"),
                                    firstKey,
                                    QStringLiteral("7"),
                                    secondKey,
                                    QStringLiteral("7") };

    const ProbeRun run = RunProbe(zemvo::test::AppDataFolder(), arguments);

    EXPECT_EQ(run.out, QStringLiteral("none\nnone\nnone"));
    const QStringList ours
        = run.err.split(QLatin1Char('\n'))
              .filter(QRegularExpression(QStringLiteral("^qorv\\.zemvo\\.localdb: ")));
    ASSERT_EQ(ours.size(), 1) << run.err.toStdString();
    const QString& warning = ours.first();
    EXPECT_TRUE(
        warning.startsWith(QStringLiteral("qorv.zemvo.localdb: library ") + Quoted(firstKey)
                           + QStringLiteral(": Qt's SQLite driver QSQLITE is not available, ")
                           + Quoted(first.DatabasePath())))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(Quoted(plugins.path() + QStringLiteral("/sqldrivers"))))
        << warning.toStdString();
#ifdef Q_OS_WIN
    EXPECT_TRUE(warning.endsWith(QStringLiteral(
        "; ship sqldrivers/qsqlite.dll beside the executable or in one of the plugin folders Qt "
        "searched, and the sqlite3.dll it loads where Qt uses the system's SQLite")))
        << warning.toStdString();
    EXPECT_FALSE(warning.contains(QStringLiteral("Debian"))) << warning.toStdString();
#else
    EXPECT_TRUE(warning.contains(QStringLiteral("sqldrivers/libqsqlite.so")))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("libqt%1sql%1-sqlite").arg(QT_VERSION_MAJOR)))
        << warning.toStdString();
#endif

    const ProbeRun debug = RunProbe(zemvo::test::AppDataFolder(), arguments,
                                    QStringLiteral("qorv.zemvo.localdb.debug=true"));
    const QStringList debugLines
        = debug.err.split(QLatin1Char('\n'))
              .filter(QRegularExpression(QStringLiteral("^qorv\\.zemvo\\.localdb: ")));
    ASSERT_EQ(debugLines.size(), 3) << debug.err.toStdString();
    EXPECT_EQ(debugLines.at(0), warning);
    EXPECT_EQ(debugLines.at(2),
              QStringLiteral("qorv.zemvo.localdb: library ") + Quoted(secondKey)
                  + QStringLiteral(": Qt's SQLite driver QSQLITE is not available, ")
                  + Quoted(second.DatabasePath()) + QStringLiteral(" is not read"));
}

} // namespace
