#include "LocalLibraryFixture.h"
#include "ServiceUnderTest.h"
#include "TestAppData.h"
#include "WriterProcess.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QFileInfo>

#include <gtest/gtest.h>

using zemvo::test::LocalLibraryFixture;
using zemvo::test::Service;
using zemvo::test::WriterProcess;

namespace {

bool Exists(const QString& path)
{
    return QFileInfo::exists(path);
}

// The sync process is killed while its transaction has already written pages into the
// database file. The driver opens read-write, so SQLite rolls the hot journal back on the
// next lookup: the lookup reads the last committed rows, and the database file is back to the
// bytes of that commit, with the journal gone.
TEST(CrashedWriterTest, HotJournalIsRolledBackToTheLastCommit)
{
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    zemvo::test::CreateWriterLibrary(library, false);
    const QString journal = library.DatabasePath() + QStringLiteral("-journal");

    WriterProcess writer;
    ASSERT_TRUE(writer.Serve(library.DatabasePath(), QStringLiteral("journal")));
    ASSERT_TRUE(writer.Append(1)) << writer.Errors().toStdString();
    const QByteArray committed = LocalLibraryFixture::ReadBytes(library.DatabasePath());
    ASSERT_TRUE(writer.Spill(2000)) << writer.Errors().toStdString();
    writer.Kill();
    ASSERT_TRUE(Exists(journal));
    ASSERT_TRUE(LocalLibraryFixture::ReadBytes(library.DatabasePath()) != committed)
        << "the open transaction never reached the database file";

    const auto component = Service()->GetComponentOfMaxVersion(library.Key(), L"7");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Version, 1);
    EXPECT_EQ(component->Name, L"name-1");
    EXPECT_FALSE(Exists(journal));
    EXPECT_TRUE(LocalLibraryFixture::ReadBytes(library.DatabasePath()) == committed);
    EXPECT_TRUE(Service()->IsComponentSyncable(library.Key(), L"7", 2, false));
    library.AdoptDatabaseChanges();
}

// The sync process is killed after committing in WAL mode with no checkpoint: the commits live
// only in the -wal file. The lookup reads them; as the last connection to close, SQLite then
// checkpoints them into the database file and removes the -wal and -shm files.
TEST(CrashedWriterTest, WalLeftBehindIsReadAndCheckpointed)
{
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    zemvo::test::CreateWriterLibrary(library, true);
    const QString wal = library.DatabasePath() + QStringLiteral("-wal");
    const QString shm = library.DatabasePath() + QStringLiteral("-shm");

    WriterProcess writer;
    ASSERT_TRUE(writer.Serve(library.DatabasePath(), QStringLiteral("wal")));
    const QByteArray beforeCommits = LocalLibraryFixture::ReadBytes(library.DatabasePath());
    ASSERT_TRUE(writer.Append(1) && writer.Append(2)) << writer.Errors().toStdString();
    writer.Kill();
    ASSERT_TRUE(Exists(wal));
    ASSERT_TRUE(LocalLibraryFixture::ReadBytes(library.DatabasePath()) == beforeCommits)
        << "the commits were checkpointed before the writer was killed";

    const auto component = Service()->GetComponentOfMaxVersion(library.Key(), L"7");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Version, 2);
    EXPECT_EQ(component->Name, L"name-2");
    EXPECT_FALSE(Exists(wal));
    EXPECT_FALSE(Exists(shm));
    EXPECT_TRUE(LocalLibraryFixture::ReadBytes(library.DatabasePath()) != beforeCommits);
    library.AdoptDatabaseChanges();

    const auto again = Service()->GetComponentOfMaxVersion(library.Key(), L"7");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Version, 2);
}

} // namespace
