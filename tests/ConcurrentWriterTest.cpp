#include "LocalLibraryFixture.h"
#include "ServiceUnderTest.h"
#include "TestAppData.h"
#include "WriterProcess.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using zemvo::test::LocalLibraryFixture;
using zemvo::test::Service;
using zemvo::test::WriterProcess;

namespace {

// Qt's SQLite driver waits this long for a lock before a statement gives up; a lookup that
// finds nothing because of a lock has waited at least that long. The 1 % spares clocks that
// tick coarser than SQLite's sleeps.
constexpr qint64 kDriverBusyTimeoutMs = 5000;
constexpr qint64 kLeastWaitBeforeGivingUpMs = kDriverBusyTimeoutMs * 99 / 100;
// Catches a lookup that never gives up. Not a speed check: valgrind on a loaded machine stays
// far below it.
constexpr qint64 kHangMs = 120000;

struct TimedLookup
{
    std::shared_ptr<qorv::IProjectComponent> component;
    qint64 elapsedMs = 0;
};

TimedLookup LookUpSeven(const std::wstring& key)
{
    QElapsedTimer timer;
    timer.start();
    TimedLookup lookup;
    lookup.component = Service()->GetComponentOfMaxVersion(key, L"7");
    lookup.elapsedMs = timer.elapsed();
    return lookup;
}

// Every field of the writer's rows names the row's version.
void ExpectWholeRow(const qorv::IProjectComponent& component)
{
    const std::wstring v = std::to_wstring(component.Version);
    EXPECT_EQ(component.Name, L"name-" + v);
    EXPECT_EQ(component.PublicCompId, L"pub-" + v);
    EXPECT_EQ(component.CategoryCode, L"cat-" + v);
}

class ConcurrentWriterTest : public ::testing::TestWithParam<const char*>
{ };

// The writer appends ever newer versions while the service keeps looking the component up. A
// reader can be starved of the lock for the driver's whole busy timeout on a slow disk and
// then finds nothing; it never finds nothing sooner, never an older version than before and
// never a row mixed from two.
TEST_P(ConcurrentWriterTest, LookupsSeeWholeRowsThatOnlyGetNewer)
{
    constexpr int kVersions = 1500;
    constexpr int kMinimumLookups = 3000;
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    zemvo::test::CreateWriterLibrary(library, std::string(GetParam()) == "wal");

    WriterProcess writer;
    ASSERT_TRUE(
        writer.StartAppending(library.DatabasePath(), QString::fromLatin1(GetParam()), kVersions));
    int lookups = 0;
    int starved = 0;
    int lastVersion = 0;
    while (lookups < kMinimumLookups || writer.IsRunning()) {
        const TimedLookup lookup = LookUpSeven(library.Key());
        ++lookups;
        ASSERT_LT(lookup.elapsedMs, kHangMs) << "lookup " << lookups;
        if (!lookup.component) {
            ++starved;
            ASSERT_GE(lookup.elapsedMs, kLeastWaitBeforeGivingUpMs)
                << "lookup " << lookups << " came back empty without waiting for the lock";
            continue;
        }
        ASSERT_GE(lookup.component->Version, lastVersion) << "lookup " << lookups;
        ASSERT_NO_FATAL_FAILURE(ExpectWholeRow(*lookup.component)) << "lookup " << lookups;
        lastVersion = lookup.component->Version;
    }
    ASSERT_TRUE(writer.WaitForSuccess()) << writer.Errors().toStdString();
    library.AdoptDatabaseChanges();
    RecordProperty("lookupsStarvedOfTheLock", starved);

    const TimedLookup last = LookUpSeven(library.Key());
    ASSERT_NE(last.component, nullptr);
    EXPECT_EQ(last.component->Version, kVersions);
}

INSTANTIATE_TEST_SUITE_P(ConcurrentWriterTest, ConcurrentWriterTest,
                         ::testing::Values("journal", "wal"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// The host's sync process keeps its WAL connection open and commits between lookups, with no
// checkpoint: each lookup reads the newest commit out of the -wal file, and the writer goes on
// working beside the reader. Once the writer, the last connection, closes, SQLite checkpoints
// and removes the -wal and -shm files.
TEST(ConcurrentWriterTest, EveryLookupSeesTheLatestCommitOfAnOpenWalWriter)
{
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    zemvo::test::CreateWriterLibrary(library, true);

    WriterProcess writer;
    ASSERT_TRUE(writer.Serve(library.DatabasePath(), QStringLiteral("wal")));
    for (int version = 1; version <= 20; ++version) {
        ASSERT_TRUE(writer.Append(version)) << writer.Errors().toStdString();
        const TimedLookup lookup = LookUpSeven(library.Key());
        ASSERT_NE(lookup.component, nullptr) << "after commit " << version;
        EXPECT_EQ(lookup.component->Version, version);
        ExpectWholeRow(*lookup.component);
    }
    EXPECT_TRUE(writer.Append(21)) << writer.Errors().toStdString();
    EXPECT_TRUE(writer.Quit()) << writer.Errors().toStdString();
    library.AdoptDatabaseChanges();

    const TimedLookup last = LookUpSeven(library.Key());
    ASSERT_NE(last.component, nullptr);
    EXPECT_EQ(last.component->Version, 21);
}

// A writer that keeps the file locked longer than the driver waits: the lookup waits the
// whole busy timeout, gives up and finds nothing; the first one after the lock finds the row.
TEST(ConcurrentWriterTest, LookupGivesUpOnALockHeldTooLong)
{
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    zemvo::test::CreateWriterLibrary(library, false);

    WriterProcess writer;
    ASSERT_TRUE(writer.Serve(library.DatabasePath(), QStringLiteral("journal")));
    ASSERT_TRUE(writer.Lock()) << writer.Errors().toStdString();

    const TimedLookup blocked = LookUpSeven(library.Key());
    EXPECT_EQ(blocked.component, nullptr);
    EXPECT_GE(blocked.elapsedMs, kLeastWaitBeforeGivingUpMs);
    EXPECT_LT(blocked.elapsedMs, kHangMs);

    ASSERT_TRUE(writer.Unlock()) << writer.Errors().toStdString();
    ASSERT_TRUE(writer.Quit()) << writer.Errors().toStdString();
    library.AdoptDatabaseChanges();
    const TimedLookup after = LookUpSeven(library.Key());
    ASSERT_NE(after.component, nullptr);
    EXPECT_EQ(after.component->Name, L"name-0");
}

} // namespace
