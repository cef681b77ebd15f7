#include "ChildProcess.h"
#include "LocalLibraryFixture.h"
#include "ServiceUnderTest.h"
#include "TestAppData.h"
#include "WriterProcess.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using zemvo::test::LocalLibraryFixture;
using zemvo::test::Service;

namespace {

// Long enough for the swaps under valgrind or wine on a loaded machine; only a hung replacer
// waits it out.
constexpr int kReplacerTimeoutMs = 300000;
constexpr int kSwaps = 150;
constexpr int kReaderThreads = 4;
// Lookups on several threads can overlap without a break, and on Windows no replace goes in
// while one of them has the file open. So the readers look up in rounds with a pause between
// them, and stop after this many (or once the replacer is done): the replacer's retries always
// end. The pause only spreads the swaps over the rounds; nothing checked depends on it.
constexpr int kMostRounds = 200;
constexpr auto kPauseBetweenRounds = std::chrono::milliseconds(2);

struct ReplaceCase
{
    ZEMVO_PRINT_CASE_BY_NAME(ReplaceCase)
    const char* name;
    const char* way; ///< as LibraryReplacer.cpp names it
};

// What one reading thread saw.
struct ReaderTally
{
    int lookups = 0;
    int notFound = 0;
    int wrongRows = 0;
    int lastVersion = 0;
    std::string firstWrongRow;
};

// A row of one of the replacer's libraries: component "7" at a version it has put in, every
// field naming that version, and no older than what this thread saw before.
void Tally(ReaderTally& tally, const std::shared_ptr<qorv::IProjectComponent>& component)
{
    ++tally.lookups;
    if (!component) {
        ++tally.notFound;
        return;
    }
    const std::wstring v = std::to_wstring(component->Version);
    const bool whole = component->Id == L"7" && component->Name == L"name-" + v
        && component->PublicCompId == L"pub-" + v && component->CategoryCode == L"cat-" + v;
    if (whole && component->Version >= tally.lastVersion && component->Version <= kSwaps) {
        tally.lastVersion = component->Version;
        return;
    }
    if (tally.wrongRows++ == 0) {
        tally.firstWrongRow = "lookup " + std::to_string(tally.lookups) + ": version "
            + std::to_string(component->Version) + " after " + std::to_string(tally.lastVersion)
            + ", name " + QString::fromStdWString(component->Name).toStdString();
    }
}

// Threads that look component "7" up in rounds: in a round every thread makes one lookup,
// all at once; between rounds none does.
class LookupRounds
{
public:
    LookupRounds(const std::wstring& key, int threads)
        : m_tallies(static_cast<std::size_t>(threads))
    {
        m_threads.reserve(m_tallies.size());
        std::transform(m_tallies.begin(), m_tallies.end(), std::back_inserter(m_threads),
                       [this, &key](ReaderTally& tally) {
                           return std::thread([this, key, &tally] { Read(key, tally); });
                       });
    }
    ~LookupRounds() { Stop(); }

    LookupRounds(const LookupRounds&) = delete;
    LookupRounds& operator=(const LookupRounds&) = delete;

    /// Starts a round and waits until every thread has made its lookup.
    void RunOne()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done = 0;
        ++m_round;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_done == m_tallies.size(); });
    }

    /// Ends the threads; what they saw, summed up.
    ReaderTally Stop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads) {
            if (thread.joinable()) {
                thread.join();
            }
        }
        ReaderTally all;
        for (const ReaderTally& tally : m_tallies) {
            all.lookups += tally.lookups;
            all.notFound += tally.notFound;
            all.wrongRows += tally.wrongRows;
            if (all.firstWrongRow.empty()) {
                all.firstWrongRow = tally.firstWrongRow;
            }
        }
        return all;
    }

private:
    void Read(const std::wstring& key, ReaderTally& tally)
    {
        int seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || m_round > seen; });
                if (m_stop) {
                    return;
                }
                seen = m_round;
            }
            Tally(tally, Service()->GetComponentOfMaxVersion(key, L"7"));
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                ++m_done;
            }
            m_changed.notify_all();
        }
    }

    std::vector<ReaderTally> m_tallies;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_round = 0;
    std::size_t m_done = 0;
    bool m_stop = false;
};

// The replacer's report: one "name count" a line.
QMap<QString, int> ReadReport(const QString& path)
{
    QMap<QString, int> counts;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().trimmed().split(' ');
            if (fields.size() == 2) {
                counts.insert(QString::fromLatin1(fields[0]), fields[1].toInt());
            }
        }
    }
    return counts;
}

class LibraryReplaceTest : public ::testing::TestWithParam<ReplaceCase>
{ };

// A sync puts a new library in the place of the one the service reads, swap after swap, while
// lookups run on several threads. Every lookup answers the library before a swap, the one after
// it, or nothing while there is none; the path never holds a file the sync did not put there
// (a lookup that finds no file creates none); whatever the system refused the sync (on Windows
// a file a lookup holds open is neither removed nor replaced) went in when tried again.
TEST_P(LibraryReplaceTest, LookupsAnswerTheOldOrTheNewLibraryAndCreateNothing)
{
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    zemvo::test::CreateWriterLibrary(library, false);
    const QTemporaryDir reportFolder;
    ASSERT_TRUE(reportFolder.isValid());
    const QString reportPath = reportFolder.filePath(QStringLiteral("report"));

    LookupRounds readers(library.Key(), kReaderThreads);
    readers.RunOne();
    QProcess replacer;
    replacer.start(QStringLiteral(ZEMVO_LIBRARY_REPLACER),
                   { QString::fromLatin1(GetParam().way), library.DatabasePath(),
                     QString::number(kSwaps), reportPath });
    bool ran = replacer.waitForStarted(kReplacerTimeoutMs);
    // waitForFinished(0) lets QProcess notice the exit without an event loop.
    for (int round = 1; ran && round < kMostRounds && !replacer.waitForFinished(0)
         && replacer.state() != QProcess::NotRunning;
         ++round) {
        readers.RunOne();
        std::this_thread::sleep_for(kPauseBetweenRounds);
    }
    const ReaderTally all = readers.Stop();
    ran = ran
        && (replacer.state() == QProcess::NotRunning
            || replacer.waitForFinished(kReplacerTimeoutMs));
    zemvo::test::NoteIfNeverRan(replacer);
    if (replacer.state() != QProcess::NotRunning) {
        replacer.kill();
        replacer.waitForFinished(kReplacerTimeoutMs);
    }
    const QString errors = QString::fromLocal8Bit(replacer.readAllStandardError());
    ASSERT_TRUE(ran) << errors.toStdString();
    library.AdoptDatabaseChanges();

    const QMap<QString, int> report = ReadReport(reportPath);
    std::cout << "replaced " << GetParam().way << ':';
    for (auto count = report.cbegin(); count != report.cend(); ++count) {
        std::cout << ' ' << count.key().toStdString() << ' ' << count.value();
        RecordProperty(count.key().toStdString(), count.value());
    }
    std::cout << " lookups " << all.lookups << " not-found " << all.notFound << " wrong-rows "
              << all.wrongRows << std::endl;
    RecordProperty("lookups", all.lookups);
    RecordProperty("notFound", all.notFound);

    EXPECT_EQ(replacer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(replacer.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(report.value(QStringLiteral("swaps")), kSwaps) << errors.toStdString();
    EXPECT_EQ(report.value(QStringLiteral("foreign-files"), -1), 0) << errors.toStdString();
    EXPECT_EQ(all.wrongRows, 0) << all.firstWrongRow;

    const std::shared_ptr<qorv::IProjectComponent> last
        = Service()->GetComponentOfMaxVersion(library.Key(), L"7");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Version, kSwaps);
}

// On Linux nothing refuses a sync, and ConcurrentWriterTest runs a sync that removes the
// library and links the next one in; replacing it in one step is left.
INSTANTIATE_TEST_SUITE_P(LibraryReplaceTest, LibraryReplaceTest,
                         ::testing::Values(ReplaceCase { "MoveOver", "move-over" }),
                         zemvo::test::CaseName());

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(LibraryReplaceWindowsTest, LibraryReplaceTest,
                         ::testing::Values(ReplaceCase { "RemoveThenMoveIn", "remove-move" },
                                           ReplaceCase { "ReplaceFile", "replace-file" },
                                           ReplaceCase { "WriteInPlace", "in-place" }),
                         zemvo::test::CaseName());
#endif

} // namespace
