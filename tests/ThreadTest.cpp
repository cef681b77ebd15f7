// The service called from several threads at once, for real: what works, and what a host gets
// when it shares a key between threads. scripts/tsan-tests runs these under ThreadSanitizer.

#include "LocalLibraryFixture.h"
#include "QtMessageGuard.h"
#include "ServiceUnderTest.h"
#include "TestAppData.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// Runs body(index) on that many threads, started together, and waits for them all.
template<typename Body> void RunTogether(int threads, Body body)
{
    StartGate gate(threads);
    std::vector<std::thread> running;
    running.reserve(std::size_t(threads));
    for (int index = 0; index < threads; ++index) {
        running.emplace_back([&gate, &body, index] {
            gate.ArriveAndWait();
            body(index);
        });
    }
    for (std::thread& thread : running) {
        thread.join();
    }
}

// Each thread's library: ids "0" to "9", id i at versions 1 to i + 1, the newest named after the
// thread.
void FillLibrary(LocalLibraryFixture& library, int thread)
{
    QByteArray sql = "CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT,"
                     " PublicCompId TEXT, CategoryCode TEXT);";
    for (int id = 0; id < 10; ++id) {
        for (int version = 1; version <= id + 1; ++version) {
            sql += QStringLiteral("INSERT INTO ComponentId VALUES ('%1', %2, 't%3-%1-v%2', 'p', "
                                  "'c');")
                       .arg(id)
                       .arg(version)
                       .arg(thread)
                       .toUtf8();
        }
    }
    library.ExecuteSql(sql);
}

// A host's UI thread and sync threads, each with keys of its own: every thread registers its own
// key's connection in the same moment as the others and then finds exactly its own rows.
TEST(ThreadTest, ThreadsWithKeysOfTheirOwnFindTheirRows)
{
    constexpr int kThreads = 4;
    constexpr int kLookups = 2000;
    std::vector<std::unique_ptr<LocalLibraryFixture>> libraries;
    for (int thread = 0; thread < kThreads; ++thread) {
        libraries.push_back(std::make_unique<LocalLibraryFixture>(UniqueLibraryKey()));
        FillLibrary(*libraries.back(), thread);
    }
    std::vector<int> wrong(kThreads, 0);

    RunTogether(kThreads, [&](int thread) {
        const std::wstring& key = libraries[std::size_t(thread)]->Key();
        for (int lookup = 0; lookup < kLookups; ++lookup) {
            // Ids 0 to 9 are there; 10 and 11 are not.
            const int id = lookup % 12;
            const auto component = Service()->GetComponentOfMaxVersion(key, std::to_wstring(id));
            const bool right = id < 10 ? component && component->Version == id + 1
                    && component->Name
                        == L"t" + std::to_wstring(thread) + L"-" + std::to_wstring(id) + L"-v"
                            + std::to_wstring(id + 1)
                                       : !component;
            wrong[std::size_t(thread)] += right ? 0 : 1;
        }
    });

    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

// Threads whose first lookups of one key come at the same moment: one of them registers the
// key's connection, and only that one finds rows; the others find nothing on every lookup and
// are told once each. Nothing crashes, and the key has one connection with the key's path.
TEST(ThreadTest, FirstLookupsOfOneKeyRacingRegisterOneConnection)
{
    constexpr int kRounds = 10;
    constexpr int kThreads = 4;
    constexpr int kLookups = 200;
    const zemvo::test::ExpectedQtWarning qtWarning(
        QStringLiteral("requested database does not belong to the calling thread"));
    const zemvo::test::ExpectedQtWarning serviceWarning(
        QStringLiteral("the key's connection belongs to the thread that first looked the key up"));

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        LocalLibraryFixture library(UniqueLibraryKey());
        FillLibrary(library, 0);
        const int connectionsBefore = QSqlDatabase::connectionNames().size();
        std::vector<int> found(kThreads, 0);
        std::vector<int> wrong(kThreads, 0);
        const zemvo::test::ServiceLog log;

        RunTogether(kThreads, [&](int thread) {
            for (int lookup = 0; lookup < kLookups; ++lookup) {
                const auto component = Service()->GetComponentOfMaxVersion(library.Key(), L"3");
                if (!component) {
                    continue;
                }
                ++found[std::size_t(thread)];
                wrong[std::size_t(thread)] += component->Version == 4 ? 0 : 1;
            }
        });

        EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
        EXPECT_EQ(std::count(found.begin(), found.end(), kLookups), 1);
        EXPECT_EQ(std::count(found.begin(), found.end(), 0), kThreads - 1);
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), connectionsBefore + 1);
        EXPECT_TRUE(QSqlDatabase::contains(QString::fromStdWString(library.Key())));
        EXPECT_EQ(log.Messages(QtWarningMsg).size(), kThreads - 1);
    }
}

} // namespace
