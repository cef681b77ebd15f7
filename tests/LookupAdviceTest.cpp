#include "Environment.h"
#include "LibraryCheck.h"
#include "LocalLibraryFixture.h"
#include "TestAppData.h"
#include "WriterProcess.h"

#include <ZemvoInternal/LocalLibraryLayout.h>
#include <ZemvoLocalDbService/private/ComponentLookup_p.h>

#include <QFileInfo>
#include <QSqlDatabase>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

namespace localdb = zemvo::localdb;
using zemvo::test::LocalLibraryFixture;

// The service's lookup of "7" on a connection of the test's own that gives up at once on a lock,
// as the service's gives up after its busy timeout.
qorv::LookupOutcome LookUpWithoutWaiting(const LocalLibraryFixture& library)
{
    const QString name = QUuid::createUuid().toString();
    qorv::LookupOutcome outcome;
    {
        QSqlDatabase database
            = QSqlDatabase::addDatabase(qorv::LocalLibraryLayout::DriverName(), name);
        database.setDatabaseName(library.DatabasePath());
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        if (database.open()) {
            outcome = qorv::ComponentLookup::LookUpNewestOn(database, L"7");
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return outcome;
}

// The advice on a lookup that found nothing reads the library's files, and its database only
// where the lookup failed on what the database holds: a database another process holds locked
// it leaves unread, since each of the check's reads would wait on the lock again.
TEST(LookupAdviceTest, ReadsTheDatabaseOnlyWhereTheLookupFailedOnWhatItHolds)
{
    const localdb::Environment environment = localdb::ExamineEnvironment(std::nullopt);
    ASSERT_EQ(environment.appDataFolder, zemvo::test::AppDataFolder());

    LocalLibraryFixture locked(zemvo::test::UniqueLibraryKey(L"locked"));
    locked.WriteTimeStampBytes("5\r\n");
    zemvo::test::CreateWriterLibrary(locked, false);
    zemvo::test::WriterProcess writer;
    ASSERT_TRUE(writer.Serve(locked.DatabasePath(), QStringLiteral("journal")));
    ASSERT_TRUE(writer.Lock()) << writer.Errors().toStdString();
    const qorv::LookupOutcome busy = LookUpWithoutWaiting(locked);
    ASSERT_EQ(busy.ResultCode(), qorv::SqliteResultCode::Busy) << busy.error.text().toStdString();

    const localdb::LookupAdvice lockAdvice
        = localdb::AdviseOnFailedLookup(environment, locked.Key(), busy);
    EXPECT_TRUE(lockAdvice.findings.databaseIsRegularFile);
    EXPECT_EQ(lockAdvice.findings.journalMode, QStringLiteral("rollback"));
    // Left: the database, and the time stamp, which only the whole examination reads.
    EXPECT_TRUE(lockAdvice.findings.readThrough.isEmpty())
        << lockAdvice.findings.readThrough.toStdString();
    EXPECT_TRUE(lockAdvice.findings.databaseError.isEmpty());
    EXPECT_EQ(lockAdvice.findings.rowCount, -1);
    EXPECT_EQ(lockAdvice.findings.timeStamp, -1);
    EXPECT_TRUE(lockAdvice.fix.contains(QFileInfo(locked.DatabasePath()).fileName()))
        << lockAdvice.fix.toStdString();
    EXPECT_TRUE(writer.Unlock() && writer.Quit()) << writer.Errors().toStdString();

    // The query fails on the table the database holds: the database is read, as far as whether
    // it opens, is intact and has its table; the time stamp still not.
    LocalLibraryFixture noVersion(zemvo::test::UniqueLibraryKey(L"no-version"));
    noVersion.WriteTimeStampBytes("5\r\n");
    noVersion.ExecuteSql(
        "CREATE TABLE ComponentId (Id TEXT, Name TEXT, PublicCompId TEXT, "
        "CategoryCode TEXT); INSERT INTO ComponentId VALUES ('7', 'n', 'p', 'c');");
    const qorv::LookupOutcome failed = LookUpWithoutWaiting(noVersion);
    ASSERT_EQ(failed.cause, qorv::LookupCause::QueryNotPrepared);

    const localdb::LookupAdvice readAdvice
        = localdb::AdviseOnFailedLookup(environment, noVersion.Key(), failed);
    EXPECT_FALSE(readAdvice.findings.readThrough.isEmpty());
    EXPECT_TRUE(readAdvice.findings.databaseError.isEmpty())
        << readAdvice.findings.databaseError.toStdString();
    EXPECT_EQ(readAdvice.findings.timeStamp, -1);
    EXPECT_FALSE(readAdvice.fix.isEmpty());
}

} // namespace
