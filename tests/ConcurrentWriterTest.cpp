#include "LocalLibraryFixture.h"
#include "ServiceUnderTest.h"
#include "TestAppData.h"
#include "WriterProcess.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// A file's removal while readers hold it open, as POSIX has it (Windows refuses it).
#ifdef Q_OS_UNIX
// What one thread's lookups found while the library was swapped under them.
struct SwapTally
{
    int lookups = 0;
    int oldRows = 0;
    int newRows = 0;
    int notFound = 0;
    std::string fault; ///< the first answer that was none of those
};

void LookUpDuringSwaps(const std::wstring& key, const std::atomic<bool>& writerDone,
                       std::atomic<int>& looking, SwapTally& tally)
{
    constexpr int kMinimumLookups = 50;
    while (tally.lookups < kMinimumLookups || !writerDone.load()) {
        const std::shared_ptr<qorv::IProjectComponent> component
            = Service()->GetComponentOfMaxVersion(key, L"7");
        if (++tally.lookups == 1) {
            looking.fetch_add(1);
        }
        const std::wstring v = component ? std::to_wstring(component->Version) : std::wstring();
        if (!component) {
            ++tally.notFound;
        } else if ((component->Version == 0 || component->Version == 1)
                   && component->Name == L"name-" + v && component->PublicCompId == L"pub-" + v
                   && component->CategoryCode == L"cat-" + v) {
            ++(component->Version == 0 ? tally.oldRows : tally.newRows);
        } else if (tally.fault.empty()) {
            tally.fault = QString::fromStdWString(L"version " + v + L", name " + component->Name)
                              .toStdString();
        }
    }
}

// A sync that never replaces the library: it removes the file and hard-links the next one into
// its place, thousands of times, while lookups run on several threads. A lookup never puts a
// file in the sync's way (the writer's link never finds one, an empty one least of all), and
// each answers the old row, the new row or nothing.
TEST(ConcurrentWriterTest, SyncThatRemovesAndLinksInFindsNothingInItsWay)
{
    constexpr int kSwaps = 20000;
    constexpr int kThreads = 4;
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    LocalLibraryFixture oldLibrary(zemvo::test::UniqueLibraryKey());
    LocalLibraryFixture newLibrary(zemvo::test::UniqueLibraryKey());
    zemvo::test::CreateWriterLibrary(library, false);
    zemvo::test::CreateWriterLibrary(oldLibrary, false);
    zemvo::test::CreateWriterLibrary(newLibrary, false);
    newLibrary.ExecuteSql("UPDATE ComponentId SET Version = 1, Name = 'name-1',"
                          " PublicCompId = 'pub-1', CategoryCode = 'cat-1';");

    std::atomic<bool> writerDone { false };
    std::atomic<int> looking { 0 };
    std::vector<SwapTally> tallies(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(tallies.size());
    for (int index = 0; index < kThreads; ++index) {
        threads.emplace_back(LookUpDuringSwaps, library.Key(), std::cref(writerDone),
                             std::ref(looking), std::ref(tallies[std::size_t(index)]));
    }
    // The swaps begin once every thread has looked up once.
    while (looking.load() < kThreads) {
        std::this_thread::yield();
    }
    WriterProcess writer;
    const bool swapped = writer.StartSwapping(library.DatabasePath(), oldLibrary.DatabasePath(),
                                              newLibrary.DatabasePath(), kSwaps)
        && writer.WaitForSuccess();
    writerDone = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(swapped) << writer.Errors().toStdString();
    library.AdoptDatabaseChanges();

    const QRegularExpressionMatch counts
        = QRegularExpression(QStringLiteral("^swaps (\\d+) refused (\\d+) empty (\\d+)$"))
              .match(writer.Output().trimmed());
    ASSERT_TRUE(counts.hasMatch()) << writer.Output().toStdString();
    SwapTally total;
    for (const SwapTally& tally : tallies) {
        EXPECT_EQ(tally.fault, std::string());
        total.lookups += tally.lookups;
        total.oldRows += tally.oldRows;
        total.newRows += tally.newRows;
        total.notFound += tally.notFound;
    }
    RecordProperty("swaps", counts.captured(1).toStdString());
    RecordProperty("lookups", total.lookups);
    RecordProperty("oldRows", total.oldRows);
    RecordProperty("newRows", total.newRows);
    RecordProperty("notFound", total.notFound);
    EXPECT_EQ(counts.captured(2).toInt(), 0) << "links that found a file in their way";
    EXPECT_EQ(counts.captured(3).toInt(), 0) << "of them empty files";
}
#endif

} // namespace
