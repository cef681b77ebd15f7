// The service called from several threads at once, for real, as a host with a UI thread and a
// worker pool calls it: every thread reads every key, and a thread that ends takes its own
// connections along. scripts/tsan-tests runs these under ThreadSanitizer.

#include "ChildProcess.h"
#include "LocalLibraryFixture.h"
#include "QtMessageGuard.h"
#include "ServiceUnderTest.h"
#include "TestAppData.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>
#include <ZemvoLocalDbService/private/ComponentLookup_p.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>
#else
#include <unistd.h>
#endif

using zemvo::test::LocalLibraryFixture;
using zemvo::test::Service;
using zemvo::test::UniqueLibraryKey;

namespace {

// Lets the threads go at the same moment, so that their first lookups race.
class StartGate
{
public:
    explicit StartGate(int threads)
        : m_waiting(threads)
    { }

    void ArriveAndWait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (--m_waiting == 0) {
            m_open.notify_all();
            return;
        }
        m_open.wait(lock, [this] { return m_waiting == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_open;
    int m_waiting;
};

// The kinds of thread a host runs the service on.
enum class ThreadKind { StdThread, QtThread, QtPool };

const char* NameOf(ThreadKind kind)
{
    switch (kind) {
    case ThreadKind::StdThread:
        return "StdThread";
    case ThreadKind::QtThread:
        return "QtThread";
    case ThreadKind::QtPool:
        return "QtPool";
    }
    return "?";
}

// Runs body(index) on that many threads of the kind, started together, and waits until they
// have all ended (a pool's threads included: the pool is destroyed).
void RunTogether(ThreadKind kind, int threads, const std::function<void(int)>& body)
{
    StartGate gate(threads);
    const auto run = [&gate, &body](int index) {
        gate.ArriveAndWait();
        body(index);
    };
    switch (kind) {
    case ThreadKind::StdThread: {
        std::vector<std::thread> running;
        running.reserve(std::size_t(threads));
        for (int index = 0; index < threads; ++index) {
            running.emplace_back(run, index);
        }
        for (std::thread& thread : running) {
            thread.join();
        }
        return;
    }
    case ThreadKind::QtThread: {
        std::vector<std::unique_ptr<QThread>> running;
        for (int index = 0; index < threads; ++index) {
            running.emplace_back(QThread::create(run, index));
            running.back()->start();
        }
        for (const auto& thread : running) {
            thread->wait();
        }
        return;
    }
    case ThreadKind::QtPool: {
        QThreadPool pool;
        pool.setMaxThreadCount(threads);
        for (int index = 0; index < threads; ++index) {
            pool.start([&run, index] { run(index); });
        }
        pool.waitForDone();
        return;
    }
    }
}

// A library whose rows tell it apart: ids "0" to "9", id i at versions 1 to i + 1, the newest
// named "t<mark>-<id>-v<version>".
void FillLibrary(LocalLibraryFixture& library, int mark)
{
    QByteArray sql = "CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT,"
                     " PublicCompId TEXT, CategoryCode TEXT);";
    for (int id = 0; id < 10; ++id) {
        for (int version = 1; version <= id + 1; ++version) {
            sql += QStringLiteral("INSERT INTO ComponentId VALUES ('%1', %2, 't%3-%1-v%2', 'p', "
                                  "'c');")
                       .arg(id)
                       .arg(version)
                       .arg(mark)
                       .toUtf8();
        }
    }
    library.ExecuteSql(sql);
}

// Whether the lookup of id in the library FillLibrary marked so answers as it must: ids 0 to 9
// with their newest row, others with nothing.
bool AnswersRight(const std::wstring& key, int id, int mark)
{
    const auto component = Service()->GetComponentOfMaxVersion(key, std::to_wstring(id));
    if (id >= 10) {
        return !component;
    }
    return component && component->Version == id + 1
        && component->Name
        == L"t" + std::to_wstring(mark) + L"-" + std::to_wstring(id) + L"-v"
            + std::to_wstring(id + 1);
}

// The connections registered for the key: its own, under its name, and those of threads that
// read it through a connection of their own, whose names end in a NUL and the key.
int ConnectionsOf(const QString& key)
{
    const QStringList names = QSqlDatabase::connectionNames();
    const QString ownEnd = QChar(0) + key;
    return int(std::count_if(names.begin(), names.end(), [&](const QString& name) {
        return name == key
            || (name.startsWith(QStringLiteral("qorv.zemvo.localdb")) && name.endsWith(ownEnd));
    }));
}

// Whether the count reaches what is expected. On Windows Qt deletes what a thread it adopted
// (a std::thread) left on its watcher thread, just after the thread exited: join() may return
// before that.
bool Settles(const std::function<int()>& count, int expected)
{
    for (int wait = 0; wait < 1000 && count() != expected; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return count() == expected;
}

int ConnectionCount()
{
    return int(QSqlDatabase::connectionNames().size());
}

// The memory the process holds in RAM now.
std::int64_t ResidentBytes()
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return std::int64_t(counters.WorkingSetSize);
#else
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return std::int64_t(resident) * sysconf(_SC_PAGESIZE);
#endif
}

// Under a sanitizer freed memory is held back on purpose, and valgrind runs its own allocator.
bool MemoryIsMeasurable()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return false;
#endif
#endif
    const char* preload = std::getenv("LD_PRELOAD");
    return !(preload && std::strstr(preload, "vgpreload"));
}

class ThreadKindTest : public ::testing::TestWithParam<ThreadKind>
{ };

std::string KindName(const ::testing::TestParamInfo<ThreadKind>& info)
{
    return NameOf(info.param);
}

// A host's workers sharing the host's libraries: 8 threads (of a pool, or of its own), 2,000
// lookups each over 4 keys that none of them has looked up before, all started together. Every
// answer is the right row, nothing is said, and once the threads have ended only the keys' own
// connections remain.
TEST_P(ThreadKindTest, ThreadsSharingKeysFindTheirRows)
{
    constexpr int kThreads = 8;
    constexpr int kLookups = 2000;
    constexpr int kKeys = 4;
    std::vector<std::unique_ptr<LocalLibraryFixture>> libraries;
    for (int key = 0; key < kKeys; ++key) {
        libraries.push_back(std::make_unique<LocalLibraryFixture>(UniqueLibraryKey()));
        FillLibrary(*libraries.back(), key);
    }
    const int connectionsBefore = int(QSqlDatabase::connectionNames().size());
    std::vector<int> wrong(kThreads, 0);
    const zemvo::test::ServiceLog log;

    RunTogether(GetParam(), kThreads, [&](int thread) {
        for (int lookup = 0; lookup < kLookups; ++lookup) {
            // Each thread starts at another key; ids 10 and 11 are in no library.
            const int key = (lookup + thread) % kKeys;
            const int id = (lookup / kKeys) % 12;
            wrong[std::size_t(thread)]
                += AnswersRight(libraries[std::size_t(key)]->Key(), id, key) ? 0 : 1;
        }
    });

    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
    EXPECT_EQ(log.Messages(QtWarningMsg), QStringList());
    EXPECT_TRUE(Settles(ConnectionCount, connectionsBefore + kKeys)) << ConnectionCount();
    for (const auto& library : libraries) {
        EXPECT_TRUE(QSqlDatabase::contains(QString::fromStdWString(library->Key())));
    }
}

// The thread that first looked a key up has ended: the main thread and new threads still read the
// key's library, and the service has nothing to say about threads, not even in its debug messages.
TEST_P(ThreadKindTest, KeyFirstLookedUpOnAThreadThatHasEnded)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    FillLibrary(library, 7);
    const QString key = QString::fromStdWString(library.Key());
    const zemvo::test::ServiceLog log;
    bool firstRight = false;
    RunTogether(GetParam(), 1, [&](int) { firstRight = AnswersRight(library.Key(), 3, 7); });
    ASSERT_TRUE(firstRight);
    ASSERT_TRUE(QSqlDatabase::contains(key));
    // The key's own connection, nothing of the ended thread.
    EXPECT_TRUE(Settles([&] { return ConnectionsOf(key); }, 1)) << ConnectionsOf(key);

    EXPECT_TRUE(AnswersRight(library.Key(), 3, 7));
    EXPECT_TRUE(AnswersRight(library.Key(), 11, 7));
    EXPECT_FALSE(Service()->IsComponentSyncable(library.Key(), L"9", 10, false));
    EXPECT_TRUE(Service()->IsComponentSyncable(library.Key(), L"9", 11, false));
    std::vector<int> right(3, 0);
    RunTogether(GetParam(), 3, [&](int thread) {
        right[std::size_t(thread)] = AnswersRight(library.Key(), thread + 4, 7)
            && !Service()->IsComponentSyncable(library.Key(), L"9", 10, false)
            && Service()->IsComponentSyncable(library.Key(), L"9", 11, true);
    });
    EXPECT_EQ(right, std::vector<int>(3, 1));

    // The key's own connection and the main thread's; the others went with their threads.
    EXPECT_TRUE(Settles([&] { return ConnectionsOf(key); }, 2)) << ConnectionsOf(key);
    EXPECT_EQ(log.Messages(QtWarningMsg), QStringList());
    // Only that id 11 is not there.
    const QStringList said = log.Messages();
    EXPECT_EQ(said.size(), 1);
    EXPECT_TRUE(said.value(0).contains(QStringLiteral("'11'")))
        << said.join(QLatin1Char('\n')).toStdString();
}

// A host that starts a thread for each small job: 1,000 threads one after another, each with
// one lookup of one key. The registry keeps the key's own connection and nothing of the ended
// threads, and the process's memory does not grow with the threads.
TEST_P(ThreadKindTest, ShortLivedThreadsLeaveNothingBehind)
{
    constexpr int kThreads = 1000;
    constexpr int kWarmUp = 100;
    LocalLibraryFixture library(UniqueLibraryKey());
    FillLibrary(library, 1);
    const QString key = QString::fromStdWString(library.Key());
    ASSERT_TRUE(AnswersRight(library.Key(), 5, 1));
    const int connectionsBefore = int(QSqlDatabase::connectionNames().size());
    int wrong = 0;
    std::int64_t warmedUp = 0;

    for (int thread = 0; thread < kThreads; ++thread) {
        if (thread == kWarmUp) {
            warmedUp = ResidentBytes();
        }
        RunTogether(GetParam(), 1,
                    [&](int) { wrong += AnswersRight(library.Key(), thread % 12, 1) ? 0 : 1; });
    }

    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(Settles(ConnectionCount, connectionsBefore)) << ConnectionCount();
    EXPECT_EQ(ConnectionsOf(key), 1);
    if (MemoryIsMeasurable()) {
        // A thread's connection that stayed open would hold SQLite's cache and the file: 900 of
        // them far more than this. Allocators keep some freed memory; valgrind keeps more.
        EXPECT_LT(ResidentBytes() - warmedUp, std::int64_t(32) << 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ThreadKindTest,
                         ::testing::Values(ThreadKind::StdThread, ThreadKind::QtThread,
                                           ThreadKind::QtPool),
                         KindName);

// Threads whose first lookups of one key come at the same moment, in ten rounds: each thread
// finds the rows on every lookup, one connection carries the key's name, and the others went
// with their threads.
TEST(ThreadTest, FirstLookupsOfOneKeyRacing)
{
    constexpr int kRounds = 10;
    constexpr int kThreads = 4;
    constexpr int kLookups = 200;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        LocalLibraryFixture library(UniqueLibraryKey());
        FillLibrary(library, 0);
        const QString key = QString::fromStdWString(library.Key());
        std::vector<int> wrong(kThreads, 0);

        RunTogether(ThreadKind::StdThread, kThreads, [&](int thread) {
            for (int lookup = 0; lookup < kLookups; ++lookup) {
                wrong[std::size_t(thread)] += AnswersRight(library.Key(), 3, 0) ? 0 : 1;
            }
        });

        EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
        EXPECT_TRUE(QSqlDatabase::contains(key));
        EXPECT_TRUE(Settles([&] { return ConnectionsOf(key); }, 1)) << ConnectionsOf(key);
    }
}

// The project's programs and tests reach the lookup through the library's private export, so
// they and a host meet one set of connections in a process: whichever path registered a key's
// connection on one thread, the other path on another thread reads the same row, and nothing is
// said of a name taken.
TEST(ThreadTest, PrivateLookupAndServiceAnswerAlike)
{
    for (const bool serviceFirst : { true, false }) {
        SCOPED_TRACE(serviceFirst ? "the service on a worker, then the private lookup"
                                  : "the private lookup on a worker, then the service");
        LocalLibraryFixture library(UniqueLibraryKey());
        FillLibrary(library, 0);
        const auto viaService = [&] {
            return Service()->GetComponentOfMaxVersion(library.Key(), L"3");
        };
        const auto viaPrivate = [&] {
            return qorv::ComponentLookup::LookUpNewest(library.Key(), L"3").component;
        };

        std::shared_ptr<qorv::IProjectComponent> onWorker;
        std::thread worker([&] { onWorker = serviceFirst ? viaService() : viaPrivate(); });
        worker.join();
        const std::shared_ptr<qorv::IProjectComponent> onMain
            = serviceFirst ? viaPrivate() : viaService();

        ASSERT_TRUE(onWorker);
        ASSERT_TRUE(onMain);
        EXPECT_EQ(onMain->Version, 4);
        EXPECT_EQ(onMain->Name, onWorker->Name);
        EXPECT_EQ(onMain->Version, onWorker->Version);
    }
}

// The first calls of Get in a process, from 16 threads at the same moment: one instance for
// all. Only another process has a first call left.
TEST(ThreadTest, FirstCallsOfGetRacing)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QORV_LOCAL_APPDATA"), zemvo::test::AppDataFolder());
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(ZEMVO_PATH_PROBE),
                { QStringLiteral("first-gets"), QStringLiteral("16") });
    const bool finished = probe.waitForFinished(120000);
    zemvo::test::NoteIfNeverRan(probe);
    ASSERT_TRUE(finished);
    const QString err = QString::fromUtf8(probe.readAllStandardError());
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), QStringLiteral("1"));
}

} // namespace
