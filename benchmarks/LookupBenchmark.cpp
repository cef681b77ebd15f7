// The service's own operations, measured: its lookup against raw SQLite making the same calls
// on libraries of each size with and without the index, how the lookup's time grows with the
// library, resident memory over many lookups, short-lived threads each looking a shared key up,
// and the program's found against its not-found answer.
//
//   zemvo_benchmarks [--data-dir=DIR] [--sizes=1000,100000,1000000] [--memory-lookups=N]
//                    [--thread-counts=1000,10000] [--program-turns=N] [Google Benchmark flags]
//   zemvo_benchmarks --profile=service|raw [--profile-size=N] [--profile-lookups=N]
//
// --profile makes that many lookups on the indexed library of --profile-size, by the service
// or by raw SQLite, and nothing else, for callgrind to count (scripts/benchmark-report).

#include "BenchmarkLibrary.h"
#include "RawLookup.h"
#include "RegisterCase.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>
#include <ZemvoSupport/ProcessEnvironment.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QStringList>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using qorv::ZemvoLocalDbService;
using zemvo::bench::BenchmarkLibrary;
using zemvo::bench::RawLookup;
using zemvo::bench::RegisterCase;
using Clock = std::chrono::steady_clock;

struct FlagSpec
{
    const char* name;
    const char* otherwise;
    const char* meaning;
};

// This program's flags, all --NAME=VALUE; what is left is Google Benchmark's.
constexpr std::array<FlagSpec, 8> kFlags { {
    { "--data-dir", "benchmark-data", "where the libraries are made" },
    { "--sizes", "1000,100000,1000000", "the libraries' sizes" },
    { "--memory-lookups", "1000000", "lookups of the memory case" },
    { "--thread-counts", "1000,10000", "threads of the thread cases" },
    { "--program-turns", "10", "the program's runs per answer" },
    { "--profile", "", "service or raw: only the lookups callgrind counts, nothing timed" },
    { "--profile-size", "100000", "the profiled library's size" },
    { "--profile-lookups", "2000", "the profiled lookups" },
} };

const FlagSpec* FindFlag(const std::string& name)
{
    const auto* const found = std::find_if(kFlags.begin(), kFlags.end(),
                                           [&](const FlagSpec& flag) { return name == flag.name; });
    return found == kFlags.end() ? nullptr : found;
}

std::map<std::string, std::string> TakeFlags(int& argc, char** argv)
{
    std::map<std::string, std::string> flags;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        if (equals != std::string::npos && FindFlag(name) != nullptr) {
            flags[name] = argument.substr(equals + 1);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return flags;
}

void PrintHelp()
{
    benchmark::PrintDefaultHelp();
    std::fprintf(stdout, "zemvo_benchmarks' own flags:\n");
    for (const FlagSpec& flag : kFlags) {
        std::fprintf(stdout, "  [%s=...]  %s (%s)\n", flag.name, flag.meaning,
                     *flag.otherwise != 0 ? flag.otherwise : "none");
    }
}

std::vector<int> Numbers(const std::string& list)
{
    const QStringList texts = QString::fromStdString(list).split(QLatin1Char(','));
    std::vector<int> numbers(std::size_t(texts.size()));
    std::transform(texts.begin(), texts.end(), numbers.begin(),
                   [](const QString& number) { return number.toInt(); });
    return numbers;
}

// A case that runs once, whatever the repetitions asked for.
void RegisterOnce(const std::string& name, const std::function<void(benchmark::State&)>& run)
{
    RegisterCase(name, run)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
}

// Runs call(i) for the i-th iteration. A false answer stops the case with the failure, an
// exception with its own message.
template<typename Call> void EachCall(benchmark::State& state, const char* failure, Call call)
{
    long long i = 0;
    for (auto _ : state) {
        try {
            if (!call(i++)) {
                state.SkipWithError(failure);
                break;
            }
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}

// One turn of cases taking turns: each once, the first moving on with the turn, so that none
// always finds the caches as another left them and the load of the moment weighs on all alike.
// Each case's time is added to its place in us.
template<std::size_t Count>
void TakeTurns(long long turn, const std::array<std::function<void()>, Count>& cases,
               std::array<double, Count>& us)
{
    for (std::size_t k = 0; k < Count; ++k) {
        const std::size_t which
            = static_cast<std::size_t>(turn + static_cast<long long>(k)) % Count;
        const Clock::time_point start = Clock::now();
        cases[which]();
        us[which] += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
}

// A mean per iteration of what cases taking turns spent.
benchmark::Counter PerTurn(double us)
{
    return benchmark::Counter(us, benchmark::Counter::kAvgIterations);
}

double Ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

std::shared_ptr<qorv::IProjectComponent> LookUp(const BenchmarkLibrary& library, long long i)
{
    return ZemvoLocalDbService::Get()->GetComponentOfMaxVersion(library.key,
                                                                library.ComponentId(i));
}

bool Found(const BenchmarkLibrary& library, long long i)
{
    return LookUp(library, i) != nullptr;
}

bool SameRow(const qorv::IProjectComponent& component, const zemvo::bench::RawRow& row)
{
    const auto wide = [](const std::string& utf8) {
        return QString::fromStdString(utf8).toStdWString();
    };
    return component.Id == wide(row.id) && component.Version == row.version
        && component.Name == wide(row.name) && component.PublicCompId == wide(row.publicCompId)
        && component.CategoryCode == wide(row.categoryCode);
}

// The service, raw SQLite making the same calls and raw SQLite opening the plain path, taking
// turns component by component; every turn checks that the service read raw SQLite's row.
void ServiceAgainstRaw(benchmark::State& state, const BenchmarkLibrary& library)
{
    RawLookup sameCalls(library.fileSystemFolder, library.fileSystemKey);
    RawLookup plainPath(library.fileSystemFolder, library.fileSystemKey);
    std::array<double, 3> us {};
    EachCall(state, "the service did not read raw SQLite's row", [&](long long i) {
        const std::string id = library.ComponentIdUtf8(i).toStdString();
        std::shared_ptr<qorv::IProjectComponent> component;
        TakeTurns<3>(i,
                     { [&] { component = LookUp(library, i); }, [&] { sameCalls.LookUp(id); },
                       [&] {
                           plainPath.LookUp(id, RawLookup::OpenBy::Path);
                       } },
                     us);
        return component && SameRow(*component, sameCalls.Row());
    });
    state.counters["service_us"] = PerTurn(us[0]);
    state.counters["raw_same_calls_us"] = PerTurn(us[1]);
    state.counters["raw_plain_path_us"] = PerTurn(us[2]);
    state.counters["ratio_same_calls"] = Ratio(us[0], us[1]);
    state.counters["ratio_plain_path"] = Ratio(us[0], us[2]);
    state.counters["ratio_uri_open"] = Ratio(us[1], us[2]);
}

// Lookups on the smallest and the largest indexed library taking turns, by the service and by
// raw SQLite making the same calls: the growth with the library, free of the drift of separate
// runs on a busy machine.
void GrowthPairs(benchmark::State& state, const BenchmarkLibrary& small,
                 const BenchmarkLibrary& large)
{
    RawLookup rawSmall(small.fileSystemFolder, small.fileSystemKey);
    RawLookup rawLarge(large.fileSystemFolder, large.fileSystemKey);
    std::array<double, 4> us {};
    EachCall(state, "component not found", [&](long long i) {
        bool found = true;
        TakeTurns<4>(i,
                     { [&] { found = Found(small, i) && found; },
                       [&] { found = Found(large, i) && found; },
                       [&] { rawSmall.LookUp(small.ComponentIdUtf8(i).toStdString()); },
                       [&] {
                           rawLarge.LookUp(large.ComponentIdUtf8(i).toStdString());
                       } },
                     us);
        return found;
    });
    state.counters["service_small_us"] = PerTurn(us[0]);
    state.counters["service_large_us"] = PerTurn(us[1]);
    state.counters["growth_service"] = Ratio(us[1], us[0]);
    state.counters["growth_raw_same_calls"] = Ratio(us[3], us[2]);
}

// The process's resident memory in KiB, from the kernel; with peak, its high-water mark.
double ResidentKb(bool peak = false)
{
    std::ifstream status("/proc/self/status");
    const std::string wanted = peak ? "VmHWM:" : "VmRSS:";
    for (std::string field; status >> field;) {
        if (field == wanted) {
            double kb = 0;
            status >> kb;
            return kb;
        }
    }
    return 0;
}

// Resident memory along many lookups on one key: it must level off, not grow with the calls.
void MemoryOverLookups(benchmark::State& state, const BenchmarkLibrary& library, long long lookups)
{
    for (auto _ : state) {
        for (long long i = 0, checkpoint = 1000; i < lookups; ++i) {
            Found(library, i);
            if (i + 1 == checkpoint || i + 1 == lookups) {
                state.counters["rss_kb_after_" + std::to_string(i + 1)] = ResidentKb();
                checkpoint *= 10;
            }
        }
        state.counters["peak_rss_kb"] = ResidentKb(true);
    }
}

double ConnectionCount()
{
    return double(QSqlDatabase::connectionNames().size());
}

std::function<void()> StartStdThread(std::function<void()> task)
{
    auto thread = std::make_shared<std::thread>(std::move(task));
    return [thread] {
        thread->join();
    };
}

std::function<void()> StartQThread(std::function<void()> task)
{
    std::shared_ptr<QThread> thread(QThread::create(std::move(task)));
    thread->start();
    return [thread] {
        thread->wait();
    };
}

// Threads that each look one component of the shared key up once and end, a few alive at a
// time. This thread looks the key up first, so that none of them is the one that registered it.
// Start(task) runs the task on a new thread and returns a callable that waits for that thread.
using StartThread = std::function<void()> (*)(std::function<void()>);

void ThreadChurn(benchmark::State& state, const BenchmarkLibrary& library, int threads,
                 StartThread start)
{
    constexpr int kAliveAtOnce = 8;
    for (auto _ : state) {
        Found(library, 0);
        state.counters["connections_before"] = ConnectionCount();
        state.counters["rss_kb_before"] = ResidentKb();
        std::atomic<int> found { 0 };
        for (int begun = 0; begun < threads; begun += kAliveAtOnce) {
            std::vector<std::function<void()>> waits;
            for (int k = begun; k < std::min(threads, begun + kAliveAtOnce); ++k) {
                waits.push_back(start([&library, &found, k] {
                    if (Found(library, k)) {
                        ++found;
                    }
                }));
            }
            for (const auto& wait : waits) {
                wait();
            }
        }
        // A thread may still be on its way out when the wait for it returns (a QThread).
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
        while (ConnectionCount() > state.counters["connections_before"]
               && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.counters["connections_after"] = ConnectionCount();
        state.counters["rss_kb_after"] = ResidentKb();
        state.counters["threads"] = threads;
        state.counters["found"] = found.load();
    }
}

// Whether the program, run as a fresh process, answers `component` for the id with the exit
// status expected.
bool ProgramAnswers(const BenchmarkLibrary& library, const QString& componentId, int exitStatus)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(ZEMVO_LOCALDB_PROGRAM),
                  { QStringLiteral("--appdata"), library.appDataFolder, QStringLiteral("component"),
                    QString::fromStdWString(library.key), componentId });
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == exitStatus;
}

// The program as built answering `component KEY ID` for an id the library holds and for one it
// does not, each a fresh process, taking turns.
void ProgramFoundAgainstNotFound(benchmark::State& state, const BenchmarkLibrary& library)
{
    std::array<double, 2> us {};
    EachCall(
        state, "zemvo-localdb did not answer 0 for found and 1 for not found", [&](long long i) {
            bool answered = true;
            TakeTurns<2>(
                i,
                { [&] {
                     answered
                         = ProgramAnswers(library, QString::fromUtf8(library.ComponentIdUtf8(i)), 0)
                         && answered;
                 },
                  [&] {
                      answered = ProgramAnswers(library, QStringLiteral("missing-%1").arg(i), 1)
                          && answered;
                  } },
                us);
            return answered;
        });
    state.counters["found_us"] = PerTurn(us[0]);
    state.counters["not_found_us"] = PerTurn(us[1]);
    state.counters["ratio_not_found"] = Ratio(us[1], us[0]);
}

// What callgrind counts: only these calls, by name (scripts/benchmark-report).
__attribute__((noinline)) bool ProfileServiceLookups(const BenchmarkLibrary& library,
                                                     long long lookups)
{
    bool found = true;
    for (long long i = 0; i < lookups; ++i) {
        found = Found(library, i) && found;
    }
    return found;
}

__attribute__((noinline)) void ProfileRawLookups(const BenchmarkLibrary& library, long long lookups)
{
    RawLookup raw(library.fileSystemFolder, library.fileSystemKey);
    for (long long i = 0; i < lookups; ++i) {
        raw.LookUp(library.ComponentIdUtf8(i).toStdString());
    }
}

std::string Flag(const std::map<std::string, std::string>& flags, const std::string& name)
{
    const auto found = flags.find(name);
    return found != flags.end() ? found->second : FindFlag(name)->otherwise;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const std::map<std::string, std::string> flags = TakeFlags(argc, argv);
    // Before any library is made: --help prints and exits without writing half a gigabyte.
    benchmark::Initialize(&argc, argv, PrintHelp);
    const auto number = [&](const char* name) {
        return std::strtoll(Flag(flags, name).c_str(), nullptr, 10);
    };
    const QString dataFolder
        = QDir(QString::fromLocal8Bit(Flag(flags, "--data-dir").c_str())).absolutePath();
    zemvo::support::ProcessEnvironment::Set("QORV_LOCAL_APPDATA", dataFolder);
    ZemvoLocalDbService::Get();

    const std::string profile = Flag(flags, "--profile");
    if (!profile.empty()) {
        const BenchmarkLibrary library
            = zemvo::bench::MakeLibrary(dataFolder, int(number("--profile-size")), true);
        const long long lookups = number("--profile-lookups");
        Found(library, 0); // the driver loaded and the key's connection registered beforehand
        if (profile == "raw") {
            ProfileRawLookups(library, lookups);
        } else if (!ProfileServiceLookups(library, lookups)) {
            std::fprintf(stderr, "component not found\n");
            return 1;
        }
        return 0;
    }

    const std::vector<int> sizes = Numbers(Flag(flags, "--sizes"));
    std::vector<BenchmarkLibrary> indexed;
    for (const int size : sizes) {
        for (const bool withIndex : { true, false }) {
            std::fprintf(stderr, "library of %d components%s\n", size,
                         withIndex ? ", indexed" : ", without index");
            const BenchmarkLibrary library = zemvo::bench::MakeLibrary(dataFolder, size, withIndex);
            Found(library, 0); // the key's connection registered, the driver loaded
            RegisterCase("ServiceAgainstRaw/" + std::to_string(size)
                             + (withIndex ? "/indexed" : "/plain"),
                         [library](benchmark::State& state) { ServiceAgainstRaw(state, library); });
            if (withIndex) {
                indexed.push_back(library);
            }
        }
    }
    const BenchmarkLibrary& smallest = indexed.front();
    const BenchmarkLibrary& largest = indexed.back();
    if (indexed.size() > 1) {
        RegisterCase("GrowthPairs/" + std::to_string(smallest.components) + "/"
                         + std::to_string(largest.components),
                     [&](benchmark::State& state) { GrowthPairs(state, smallest, largest); });
    }
    const long long memoryLookups = number("--memory-lookups");
    RegisterOnce("MemoryOverLookups", [&](benchmark::State& state) {
        MemoryOverLookups(state, smallest, memoryLookups);
    });
    for (const int threads : Numbers(Flag(flags, "--thread-counts"))) {
        for (const auto& [kind, start] : { std::make_pair("std::thread", StartStdThread),
                                           std::make_pair("QThread", StartQThread) }) {
            RegisterOnce(std::string("ThreadChurn/") + kind + "/" + std::to_string(threads),
                         [&smallest, threads, start = start](benchmark::State& state) {
                             ThreadChurn(state, smallest, threads, start);
                         });
        }
    }
    // A few seconds a repetition: each turn is two whole processes.
    RegisterCase("ProgramFoundAgainstNotFound/" + std::to_string(largest.components) + "/indexed",
                 [&](benchmark::State& state) { ProgramFoundAgainstNotFound(state, largest); })
        ->Iterations(number("--program-turns"))
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
