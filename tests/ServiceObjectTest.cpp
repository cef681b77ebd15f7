#include "ChildProcess.h"
#include "LocalLibraryFixture.h"
#include "TestAppData.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>
#include <ZemvoLocalDbService/private/ComponentLookup_p.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

using zemvo::test::AppDataFolder;
using zemvo::test::LocalLibraryFixture;

namespace {

// Runs the probe with the given application-data folder and returns what it printed.
QString RunProbe(const QString& appDataFolder, const QStringList& arguments)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QORV_LOCAL_APPDATA"), appDataFolder);
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(ZEMVO_PATH_PROBE), arguments);
    // Only a hung probe waits this out; valgrind on a loaded machine stays far below it.
    EXPECT_TRUE(probe.waitForFinished(120000)) << "probe did not finish";
    zemvo::test::NoteIfNeverRan(probe);
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    return QString::fromUtf8(probe.readAllStandardOutput());
}

TEST(ServiceObjectTest, GetAlwaysReturnsTheOneInstance)
{
    qorv::ZemvoLocalDbService* first = qorv::ZemvoLocalDbService::Get();
    // Without this, two null results would pass as the same instance.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(qorv::ZemvoLocalDbService::Get(), first);
}

TEST(ServiceObjectTest, FolderIsReadOnceForTheProcess)
{
    const QByteArray original = qgetenv("QORV_LOCAL_APPDATA");
    // The service must have taken its folder before this change; reading the variable now would
    // put /somewhere/else in the message.
    qputenv("QORV_LOCAL_APPDATA", "/somewhere/else");
    std::wstring message;
    qorv::ZemvoLocalDbService::Get()->GetLastSyncTimeStamp(L"k1", message);
    qputenv("QORV_LOCAL_APPDATA", original);

    EXPECT_EQ(message,
              L"time stamp file not exist '" + AppDataFolder().toStdWString()
                  + L"/k1/ProductLibrary/time.txt'");
}

// The private lookup has no folder of its own to be given: what it reads is the service's.
static_assert(std::is_same_v<decltype(&qorv::ComponentLookup::LookUpNewest),
                             qorv::LookupOutcome (*)(const std::wstring&, const std::wstring&)>);

// A folder chosen after the first Get, with a library of the same key in it, changes neither
// what the private lookup reads nor the folder it reports: the service's, where it found the
// row, and never the other library as if a host held the key's connection.
TEST(ServiceObjectTest, PrivateLookupReadsBelowTheServicesFolder)
{
    const std::wstring key = zemvo::test::UniqueLibraryKey();
    LocalLibraryFixture library(key);
    library.CreateComponentTable();
    library.AddComponent(QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("n"),
                         QStringLiteral("p"), QStringLiteral("c"));
    ASSERT_TRUE(qorv::ZemvoLocalDbService::Get()->GetComponentOfMaxVersion(key, L"7"));
    const QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    LocalLibraryFixture other(key, elsewhere.path());
    other.CreateComponentTable();
    other.AddComponent(QStringLiteral("7"), QStringLiteral("9"), QStringLiteral("n"),
                       QStringLiteral("p"), QStringLiteral("c"));

    const QByteArray original = qgetenv("QORV_LOCAL_APPDATA");
    qputenv("QORV_LOCAL_APPDATA", QFile::encodeName(elsewhere.path()));
    const qorv::LookupOutcome outcome = qorv::ComponentLookup::LookUpNewest(key, L"7");
    const QString& folder = qorv::ComponentLookup::AppDataFolder();
    qputenv("QORV_LOCAL_APPDATA", original);

    EXPECT_EQ(outcome.cause, qorv::LookupCause::Found);
    EXPECT_EQ(outcome.databasePath, library.DatabasePath());
    ASSERT_TRUE(outcome.component);
    EXPECT_EQ(outcome.component->Version, 3);
    EXPECT_EQ(folder, AppDataFolder());
}

struct PathCase
{
    ZEMVO_PRINT_CASE_BY_NAME(PathCase)
    const char* name;
    QString folder;
    QString key;
    QString expectedPath;
};

class PathCompositionTest : public ::testing::TestWithParam<PathCase>
{ };

// The time stamp message quotes the composed path, so a probe with a folder of the case's
// choosing shows it.
TEST_P(PathCompositionTest, JoinsFolderKeyAndFileWithSlashesOnly)
{
    const PathCase& c = GetParam();
    // The probe prints the result, a tab and the message. No time.txt may exist at the composed
    // path, or a stamp would replace the -1.
    EXPECT_EQ(RunProbe(c.folder, { QStringLiteral("timestamp"), c.key }),
              QStringLiteral("-1\ttime stamp file not exist '") + c.expectedPath
                  + QLatin1Char('\''));
}

// The marker cases catch chained QString::arg calls: filling "%1/%2" with "/data/%1/%2%3" and then
// "k" would put the key at the folder's own %1, giving "/data/k/%2%3/%2".
INSTANTIATE_TEST_SUITE_P(
    ServiceObjectTest, PathCompositionTest,
    ::testing::Values(
        PathCase { "WindowsFolder", QStringLiteral("C:/Users/u/AppData/Local/App"),
                   QStringLiteral("k1"),
                   QStringLiteral("C:/Users/u/AppData/Local/App/k1/ProductLibrary/time.txt") },
        PathCase { "EmptyKey", QStringLiteral("C:/Users/u/AppData/Local/App"), QString(),
                   QStringLiteral("C:/Users/u/AppData/Local/App//ProductLibrary/time.txt") },
        PathCase { "BackslashesKept", QStringLiteral("C:\\Users\\u\\App"), QStringLiteral("k1"),
                   QStringLiteral("C:\\Users\\u\\App/k1/ProductLibrary/time.txt") },
        PathCase { "PlaceMarkersInFolder", QStringLiteral("/data/%1/%2%3"), QStringLiteral("k"),
                   QStringLiteral("/data/%1/%2%3/k/ProductLibrary/time.txt") },
        PathCase { "PlaceMarkersInKey", QStringLiteral("/data"), QStringLiteral("%3%1%2"),
                   QStringLiteral("/data/%3%1%2/ProductLibrary/time.txt") },
        PathCase { "TrailingSlashKept", QStringLiteral("/data/"), QStringLiteral("k"),
                   QStringLiteral("/data//k/ProductLibrary/time.txt") },
        PathCase { "NonAscii", QStringLiteral(u"/数据/Größe"), QStringLiteral(u"键"),
                   QStringLiteral(u"/数据/Größe/键/ProductLibrary/time.txt") }),
    zemvo::test::CaseName());

struct AwkwardPathCase
{
    ZEMVO_PRINT_CASE_BY_NAME(AwkwardPathCase)
    const char* name;
    QString folder; ///< below a temporary folder
    QString key;
};

class AwkwardPathTest : public ::testing::TestWithParam<AwkwardPathCase>
{ };

// Characters that mean something to Qt's place markers, to SQLite's URIs or to neither, in the
// folder and in the key: the service reads the library at that path and creates nothing.
TEST_P(AwkwardPathTest, HoldsAWorkingLibrary)
{
    const AwkwardPathCase& c = GetParam();
    const QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    const QString folder = parent.path() + QLatin1Char('/') + c.folder;
    LocalLibraryFixture library(c.key.toStdWString(), folder);
    library.CreateComponentTable();
    library.AddComponent(QStringLiteral("7"), QStringLiteral("3"), QStringLiteral(u"名"), QString(),
                         QString());
    library.WriteTimeStampBytes("42\r\n");

    EXPECT_EQ(RunProbe(folder, { QStringLiteral("component"), c.key, QStringLiteral("7") }),
              QStringLiteral(u"3\t名"));
    EXPECT_EQ(RunProbe(folder, { QStringLiteral("timestamp"), c.key }), QStringLiteral("42\t"));
}

INSTANTIATE_TEST_SUITE_P(
    ServiceObjectTest, AwkwardPathTest,
    ::testing::Values(
        AwkwardPathCase { "PlaceMarkersAndBackslash", QStringLiteral("app%1\\data%2"),
                          QStringLiteral("k%3") },
        AwkwardPathCase { "Fragment", QStringLiteral("app#data"), QStringLiteral("k#1") },
        AwkwardPathCase { "PercentEscapes", QStringLiteral("app%20data%"),
                          QStringLiteral("k%41%") },
        AwkwardPathCase { "Spaces", QStringLiteral("app data "), QStringLiteral("k 1") },
        AwkwardPathCase { "NonAscii", QStringLiteral(u"äpp-数据"), QStringLiteral(u"ключ-é") }),
    zemvo::test::CaseName());

#ifndef _WIN32
// '?' is not in a Windows file name.
INSTANTIATE_TEST_SUITE_P(ServiceObjectPosixNames, AwkwardPathTest,
                         ::testing::Values(AwkwardPathCase { "QueryAndFragmentMarks",
                                                             QStringLiteral("app?data#1"),
                                                             QStringLiteral("k?x#y") }),
                         zemvo::test::CaseName());
#endif

} // namespace
