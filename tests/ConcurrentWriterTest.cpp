#include "LocalLibraryFixture.h"
#include "TestAppData.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

using zemvotest::LocalLibraryFixture;

namespace {

// Qt's SQLite driver waits this long for a lock before a statement gives up.
constexpr qint64 kDriverBusyTimeoutMs = 5000;

qorv::ZemvoLocalDbService* Service()
{
    return qorv::ZemvoLocalDbService::Get();
}

void CreateLibraryWithFirstVersion(LocalLibraryFixture& library, bool wal)
{
    library.ExecuteSql(QByteArray(wal ? "PRAGMA journal_mode = WAL;" : "")
                       + "CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT,"
                         " PublicCompId TEXT, CategoryCode TEXT);"
                         "CREATE INDEX ComponentId_Id_Version ON ComponentId (Id, Version);"
                         "INSERT INTO ComponentId VALUES ('7', 0, 'name-0', 'pub-0', 'cat-0');");
}

void StartWriter(QProcess& writer, const QStringList& arguments)
{
    writer.start(QStringLiteral(ZEMVO_LIBRARY_WRITER), arguments);
    ASSERT_TRUE(writer.waitForStarted(10000));
}

class ConcurrentWriterTest : public ::testing::TestWithParam<const char*>
{ };

// The writer appends ever newer versions while the service keeps looking the component up.
TEST_P(ConcurrentWriterTest, LookupsSeeWholeRowsThatOnlyGetNewer)
{
    const bool wal = std::string(GetParam()) == "wal";
    constexpr int kVersions = 1500;
    constexpr int kMinimumLookups = 3000;
    LocalLibraryFixture library(zemvotest::UniqueLibraryKey());
    CreateLibraryWithFirstVersion(library, wal);

    QProcess writer;
    StartWriter(writer,
                { QStringLiteral("append"), library.DatabasePath(), QString::fromLatin1(GetParam()),
                  QString::number(kVersions) });
    int lookups = 0;
    int lastVersion = 0;
    while (lookups < kMinimumLookups || writer.state() != QProcess::NotRunning) {
        const auto component = Service()->GetComponentOfMaxVersion(library.Key(), L"7");
        ++lookups;
        ASSERT_NE(component, nullptr) << "lookup " << lookups << " came back empty";
        ASSERT_GE(component->Version, lastVersion) << "versions went backwards";
        const std::wstring v = std::to_wstring(component->Version);
        ASSERT_EQ(component->Name, L"name-" + v);
        ASSERT_EQ(component->PublicCompId, L"pub-" + v);
        ASSERT_EQ(component->CategoryCode, L"cat-" + v);
        lastVersion = component->Version;
        writer.waitForFinished(0);
    }
    library.AdoptDatabaseChanges();

    EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    const auto last = Service()->GetComponentOfMaxVersion(library.Key(), L"7");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Version, kVersions);
}

INSTANTIATE_TEST_SUITE_P(ConcurrentWriterTest, ConcurrentWriterTest,
                         ::testing::Values("journal", "wal"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// A writer that keeps the file locked longer than the driver waits: the lookup gives up and
// finds nothing, in bounded time, and the next one after the lock finds the row again.
TEST(ConcurrentWriterTest, LookupGivesUpOnALockHeldTooLong)
{
    LocalLibraryFixture library(zemvotest::UniqueLibraryKey());
    CreateLibraryWithFirstVersion(library, false);
    constexpr qint64 kMarginMs = 5000;

    QProcess holder;
    StartWriter(holder,
                { QStringLiteral("hold"), library.DatabasePath(),
                  QString::number(kDriverBusyTimeoutMs + 2000) });
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);
    EXPECT_LT(timer.elapsed(), kDriverBusyTimeoutMs + kMarginMs);

    ASSERT_TRUE(holder.waitForFinished(30000));
    library.AdoptDatabaseChanges();
    EXPECT_EQ(holder.exitCode(), 0) << holder.readAllStandardError().toStdString();
    const auto component = Service()->GetComponentOfMaxVersion(library.Key(), L"7");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Name, L"name-0");
}

} // namespace
