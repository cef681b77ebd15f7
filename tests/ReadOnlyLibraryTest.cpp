#include "LocalLibraryFixture.h"
#include "ReadOnlyFolder.h"
#include "TestAppData.h"
#include "WriterProcess.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QDir>

#include <gtest/gtest.h>

#include <string>

using zemvo::test::LocalLibraryFixture;

namespace {

struct ReadOnlyCase
{
    const char* name;
    bool wal;
    bool hotJournal;
    // What the service in a process that may not write the library folder answers.
    const char* component;
    const char* syncableAtVersion0;
    ZEMVO_PRINT_CASE_BY_NAME(ReadOnlyCase)
};

class ReadOnlyLibraryTest : public ::testing::TestWithParam<ReadOnlyCase>
{ };

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A library on read-only media, or in a folder the user may not write. A rollback-journal
// library reads as usual. SQLite cannot read a WAL library there, since it cannot create the
// -shm index beside it, nor roll back a crashed writer's journal: such a library holds nothing
// for the service, and nothing in the folder changes.
TEST_P(ReadOnlyLibraryTest, AnswersFromWhatSQLiteCanReadAndChangesNothing)
{
    const ReadOnlyCase& c = GetParam();
    const QString unavailable = zemvo::test::ReadOnlyFolder::WhyUnavailable();
    if (!unavailable.isEmpty()) {
        GTEST_SKIP() << unavailable.toStdString();
    }
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    zemvo::test::CreateWriterLibrary(library, c.wal);
    if (c.hotJournal) {
        zemvo::test::WriterProcess writer;
        ASSERT_TRUE(writer.Serve(library.DatabasePath(), QStringLiteral("journal")));
        ASSERT_TRUE(writer.Spill(2000)) << writer.Errors().toStdString();
        writer.Kill();
        library.AdoptDatabaseChanges();
    }
    const QStringList entries = FolderEntries(library.LibraryFolder());
    const QByteArray bytes = LocalLibraryFixture::ReadBytes(library.DatabasePath());
    const QString key = QString::fromStdWString(library.Key());
    {
        const zemvo::test::ReadOnlyFolder readOnly(library.LibraryFolder());
        const QString probe = QStringLiteral(ZEMVO_PATH_PROBE);
        EXPECT_EQ(readOnly.Run(probe, { QStringLiteral("component"), key, QStringLiteral("7") }),
                  QString::fromLatin1(c.component));
        EXPECT_EQ(readOnly.Run(probe,
                               { QStringLiteral("syncable"), key, QStringLiteral("7"),
                                 QStringLiteral("0") }),
                  QString::fromLatin1(c.syncableAtVersion0));
    }
    EXPECT_EQ(FolderEntries(library.LibraryFolder()), entries);
    EXPECT_TRUE(LocalLibraryFixture::ReadBytes(library.DatabasePath()) == bytes);

    if (c.hotJournal) {
        // Writable again: the first lookup rolls the crashed transaction back.
        const auto component
            = qorv::ZemvoLocalDbService::Get()->GetComponentOfMaxVersion(library.Key(), L"7");
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->Version, 0);
        library.AdoptDatabaseChanges();
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReadOnlyLibraryTest, ReadOnlyLibraryTest,
    ::testing::Values(ReadOnlyCase { "RollbackJournal", false, false, "0\tname-0", "false" },
                      ReadOnlyCase { "WalAtRest", true, false, "none", "true" },
                      ReadOnlyCase { "HotJournal", false, true, "none", "true" }),
    zemvo::test::CaseName());

// A WAL library whose database file the user may not write, in a folder the user may write:
// SQLite reads it, creating the -wal and -shm files beside it, and a connection that may not
// write the database leaves both behind when it closes. The next lookup that may write removes
// them again.
TEST(ReadOnlyLibraryTest, WalLibraryWithAReadOnlyFileKeepsTheFilesSQLiteMakes)
{
    const QString unavailable = zemvo::test::ReadOnlyFolder::WhyUnavailable();
    if (!unavailable.isEmpty()) {
        GTEST_SKIP() << unavailable.toStdString();
    }
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    zemvo::test::CreateWriterLibrary(library, true);
    const QByteArray bytes = LocalLibraryFixture::ReadBytes(library.DatabasePath());
    const QString key = QString::fromStdWString(library.Key());
    {
        const zemvo::test::ReadOnlyFolder readOnly(library.DatabasePath(),
                                                   zemvo::test::ReadOnlyFolder::Scope::File);
        EXPECT_EQ(readOnly.Run(QStringLiteral(ZEMVO_PATH_PROBE),
                               { QStringLiteral("component"), key, QStringLiteral("7") }),
                  QStringLiteral("0\tname-0"));
    }
    EXPECT_EQ(FolderEntries(library.LibraryFolder()),
              (QStringList { QStringLiteral("ProductLibrary.db3"),
                             QStringLiteral("ProductLibrary.db3-shm"),
                             QStringLiteral("ProductLibrary.db3-wal") }));
    EXPECT_TRUE(LocalLibraryFixture::ReadBytes(library.DatabasePath()) == bytes);

    ASSERT_NE(qorv::ZemvoLocalDbService::Get()->GetComponentOfMaxVersion(library.Key(), L"7"),
              nullptr);
    EXPECT_EQ(FolderEntries(library.LibraryFolder()),
              QStringList { QStringLiteral("ProductLibrary.db3") });
}

} // namespace
