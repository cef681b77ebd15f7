// The service against raw SQLite making the same calls and against one raw open, each case on
// its own and in alternating pairs, on libraries of each size with and without the index; the
// time stamp read against C stdio; resident memory over many lookups; the program's found
// against its not-found answer on the largest indexed library.
//
//   zemvo_benchmarks [--data-dir=DIR] [--sizes=1000,100000,1000000] [--memory-lookups=N]
//                    [--program-turns=N] [--profile-size=N] [--profile-lookups=N]
//                    [--steps-out=FILE] [Google Benchmark flags]
//
// --profile-lookups runs that many lookups on the indexed library of --profile-size and
// nothing else, for a profiler (callgrind, strace) to attribute the time. With --steps-out it
// instead runs that many turns of the step tables (LookupSteps.h) on that library and writes
// them as JSON.

#include "BenchmarkLibrary.h"
#include "Flags.h"
#include "LookupSteps.h"
#include "RawSteps.h"
#include "RegisterCase.h"

#include <NorqDevService/CommandManager.h>
#include <ZemvoInternal/SyncCommandIds.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>
#include <ZemvoSupport/ProcessEnvironment.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using zemvo::bench::BenchmarkLibrary;

namespace {

using qorv::ZemvoLocalDbService;
using zemvo::bench::RawLookup;
using zemvo::bench::RawTimeStampRead;

// Runs call(i) for the i-th iteration of the case. A false answer stops the case with the
// failure, an exception with its own message.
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

// What cases taking turns (zemvo::bench::TakeTurns) spent, a mean per turn.
benchmark::Counter PerTurn(double us)
{
    return benchmark::Counter(us, benchmark::Counter::kAvgIterations);
}

double Ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

bool Found(const BenchmarkLibrary& library, const std::wstring& componentId)
{
    auto component = ZemvoLocalDbService::Get()->GetComponentOfMaxVersion(library.key, componentId);
    benchmark::DoNotOptimize(component);
    return component != nullptr;
}

void ServiceLookup(benchmark::State& state, const BenchmarkLibrary& library)
{
    EachCall(state, "component not found",
             [&](long long i) { return Found(library, library.ComponentId(i)); });
}

void ServiceSyncable(benchmark::State& state, const BenchmarkLibrary& library)
{
    EachCall(state, "a library version of 3 is older than 4", [&](long long i) {
        const bool syncable = ZemvoLocalDbService::Get()->IsComponentSyncable(
            library.key, library.ComponentId(i), 4, false);
        benchmark::DoNotOptimize(syncable);
        return syncable;
    });
}

void RunRaw(benchmark::State& state, const BenchmarkLibrary& library,
            void (*lookupWith)(RawLookup&))
{
    RawLookup lookup(library.fileSystemFolder, library.fileSystemKey);
    EachCall(state, "", [&](long long i) {
        lookup.componentId = library.ComponentIdUtf8(i).toStdString();
        lookupWith(lookup);
        benchmark::DoNotOptimize(lookup.row);
        return true;
    });
}

// The calls the service makes: open, close, open, prepare, bind, step, read, finalize, close.
void RawSameCallsCase(benchmark::State& state, const BenchmarkLibrary& library)
{
    RunRaw(state, library, zemvo::bench::RawSameCalls);
}

// The least one lookup needs: one open.
void RawOpenQueryClose(benchmark::State& state, const BenchmarkLibrary& library)
{
    RunRaw(state, library, zemvo::bench::RawOneOpen);
}

// The floor: one connection and one prepared statement for all lookups.
void RawPersistentStatement(benchmark::State& state, const BenchmarkLibrary& library)
{
    RawLookup lookup(library.fileSystemFolder, library.fileSystemKey);
    zemvo::bench::RawOpen(lookup);
    zemvo::bench::RawPrepare(lookup);
    EachCall(state, "", [&](long long i) {
        lookup.componentId = library.ComponentIdUtf8(i).toStdString();
        zemvo::bench::RawBindAndStep(lookup);
        zemvo::bench::RawReadColumns(lookup);
        sqlite3_reset(lookup.statement);
        benchmark::DoNotOptimize(lookup.row);
        return true;
    });
}

// The service, raw SQLite making the same calls and raw SQLite with one open take turns, call
// by call, each first in turn: their ratios do not drift with whatever else the machine does.
void ServiceAgainstRaw(benchmark::State& state, const BenchmarkLibrary& library)
{
    RawLookup sameCalls(library.fileSystemFolder, library.fileSystemKey);
    RawLookup oneOpen(library.fileSystemFolder, library.fileSystemKey);
    std::array<double, 3> us {};
    EachCall(state, "component not found", [&](long long i) {
        const std::wstring id = library.ComponentId(i);
        sameCalls.componentId = oneOpen.componentId = library.ComponentIdUtf8(i).toStdString();
        bool found = false;
        zemvo::bench::TakeTurns(i,
                                { [&] { found = Found(library, id); },
                                  [&] { zemvo::bench::RawSameCalls(sameCalls); },
                                  [&] {
                                      zemvo::bench::RawOneOpen(oneOpen);
                                  } },
                                us);
        benchmark::DoNotOptimize(sameCalls.row);
        benchmark::DoNotOptimize(oneOpen.row);
        return found;
    });
    state.counters["service_us"] = PerTurn(us[0]);
    state.counters["raw_same_calls_us"] = PerTurn(us[1]);
    state.counters["raw_one_open_us"] = PerTurn(us[2]);
    state.counters["ratio_same_calls"] = Ratio(us[0], us[1]);
    state.counters["ratio_one_open"] = Ratio(us[0], us[2]);
}

// Lookups on the smallest and the largest indexed library taking turns, by the service and by
// raw SQLite making the same calls: how a lookup's time grows with the library, free of the
// drift that separate runs have on a busy machine.
void GrowthPairs(benchmark::State& state, const BenchmarkLibrary& small,
                 const BenchmarkLibrary& large)
{
    std::array<RawLookup, 2> raw { RawLookup(small.fileSystemFolder, small.fileSystemKey),
                                   RawLookup(large.fileSystemFolder, large.fileSystemKey) };
    std::array<double, 4> us {}; // service small, service large, raw small, raw large
    EachCall(state, "component not found", [&](long long i) {
        bool found = true;
        const auto service = [&](const BenchmarkLibrary& library) {
            return [&] {
                found = Found(library, library.ComponentId(i)) && found;
            };
        };
        const auto rawSameCalls = [&](RawLookup& lookup, const BenchmarkLibrary& library) {
            return [&] {
                lookup.componentId = library.ComponentIdUtf8(i).toStdString();
                zemvo::bench::RawSameCalls(lookup);
            };
        };
        zemvo::bench::TakeTurns(i,
                                { service(small), service(large), rawSameCalls(raw[0], small),
                                  rawSameCalls(raw[1], large) },
                                us);
        return found;
    });
    state.counters["service_small_us"] = PerTurn(us[0]);
    state.counters["service_large_us"] = PerTurn(us[1]);
    state.counters["growth_service"] = Ratio(us[1], us[0]);
    state.counters["growth_raw_same_calls"] = Ratio(us[3], us[2]);
}

void ServiceTimeStamp(benchmark::State& state, const BenchmarkLibrary& library)
{
    std::wstring message;
    EachCall(state, "", [&](long long) {
        benchmark::DoNotOptimize(
            ZemvoLocalDbService::Get()->GetLastSyncTimeStamp(library.key, message));
        return true;
    });
}

// The same file read and parsed with C stdio: the first line as a base-10 integer.
void RawTimeStamp(benchmark::State& state, const BenchmarkLibrary& library)
{
    RawTimeStampRead read(library.fileSystemFolder, library.fileSystemKey);
    EachCall(state, "", [&](long long) {
        zemvo::bench::RawReadTimeStamp(read);
        benchmark::DoNotOptimize(read.value);
        return true;
    });
}

// The two time stamp reads taking turns, as the lookups do.
void TimeStampAgainstRaw(benchmark::State& state, const BenchmarkLibrary& library)
{
    RawTimeStampRead read(library.fileSystemFolder, library.fileSystemKey);
    std::wstring message;
    std::array<double, 2> us {};
    EachCall(state, "the service and stdio read different time stamps", [&](long long i) {
        long long fromService = 0;
        zemvo::bench::TakeTurns(i,
                                { [&] {
                                     fromService = ZemvoLocalDbService::Get()->GetLastSyncTimeStamp(
                                         library.key, message);
                                 },
                                  [&] {
                                      zemvo::bench::RawReadTimeStamp(read);
                                  } },
                                us);
        return fromService == read.value;
    });
    state.counters["service_us"] = PerTurn(us[0]);
    state.counters["raw_us"] = PerTurn(us[1]);
    state.counters["ratio"] = Ratio(us[0], us[1]);
}

class NoopCommand : public norq::ICommand
{
public:
    void Execute(const norq::CommandParameters& parameters) override
    {
        benchmark::DoNotOptimize(parameters.size());
    }
};

void ServiceSyncComponent(benchmark::State& state)
{
    norq::CommandManager manager;
    manager.RegisterCommand(qorv::SyncCommandIds::UpdateComponents(),
                            std::make_shared<NoopCommand>());
    norq::ICommandManager::Set(&manager);
    std::wstring message;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ZemvoLocalDbService::Get()->SyncComponent(L"k", L"comp-0000042", 7, message));
    }
    norq::ICommandManager::Set(nullptr);
}

// The process's resident memory now and at its peak, from the kernel.
void ReadResidentMemory(long& currentKb, long& peakKb)
{
    std::ifstream status("/proc/self/status");
    std::string field;
    while (status >> field) {
        if (field == "VmRSS:") {
            status >> currentKb;
        } else if (field == "VmHWM:") {
            status >> peakKb;
        }
    }
}

// Resident memory along many lookups on one key: it must level off, not grow with the calls.
void MemoryOverLookups(benchmark::State& state, const BenchmarkLibrary& library, long long lookups)
{
    for (auto _ : state) {
        long current = 0;
        long peak = 0;
        for (long long i = 0, checkpoint = 1000; i < lookups; ++i) {
            Found(library, library.ComponentId(i));
            if (i + 1 == checkpoint || i + 1 == lookups) {
                ReadResidentMemory(current, peak);
                state.counters["rss_kb_after_" + std::to_string(i + 1)] = double(current);
                checkpoint *= 10;
            }
        }
        state.counters["peak_rss_kb"] = double(peak);
        state.counters["lookups"] = double(lookups);
    }
}

// Whether the program, run as a fresh process, answers `component` for the id with the exit
// status expected.
bool ProgramAnswers(const QString& program, const BenchmarkLibrary& library,
                    const QString& componentId, int exitStatus)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program,
                  { QStringLiteral("--appdata"), library.appDataFolder, QStringLiteral("component"),
                    QString::fromStdWString(library.key), componentId });
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == exitStatus;
}

// The program's answer to `component KEY ID` for an id the library holds and for one it does
// not, each a fresh process of the program as built, taking turns.
void ProgramFoundAgainstNotFound(benchmark::State& state, const BenchmarkLibrary& library,
                                 const QString& program)
{
    std::array<double, 2> us {};
    EachCall(
        state, "zemvo-localdb did not answer 0 for found and 1 for not found", [&](long long i) {
            bool answered = true;
            zemvo::bench::TakeTurns(
                i,
                { [&] {
                     answered = ProgramAnswers(program, library,
                                               QString::fromUtf8(library.ComponentIdUtf8(i)), 0)
                         && answered;
                 },
                  [&] {
                      answered
                          = ProgramAnswers(program, library, QStringLiteral("missing-%1").arg(i), 1)
                          && answered;
                  } },
                us);
            return answered;
        });
    state.counters["found_us"] = PerTurn(us[0]);
    state.counters["not_found_us"] = PerTurn(us[1]);
    state.counters["ratio_not_found"] = Ratio(us[1], us[0]);
}

void RegisterLibraryCases(const BenchmarkLibrary& library)
{
    const std::string suffix
        = "/" + std::to_string(library.components) + (library.indexed ? "/indexed" : "/plain");
    const auto add
        = [&](const char* name, void (*run)(benchmark::State&, const BenchmarkLibrary&)) {
              zemvo::bench::RegisterCase(
                  name + suffix, [run, library](benchmark::State& state) { run(state, library); });
          };
    add("GetComponentOfMaxVersion", ServiceLookup);
    add("IsComponentSyncable", ServiceSyncable);
    add("RawSameCalls", RawSameCallsCase);
    add("RawOpenQueryClose", RawOpenQueryClose);
    add("RawPersistentStatement", RawPersistentStatement);
    add("ServiceAgainstRaw", ServiceAgainstRaw);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // This program's own flags; the rest are Google Benchmark's.
    const zemvo::bench::Flags flags(argc, argv,
                                    { "--data-dir", "--sizes", "--memory-lookups",
                                      "--program-turns", "--profile-size", "--profile-lookups",
                                      "--steps-out" });
    const QString dataFolder
        = QDir(QString::fromLocal8Bit(flags.Text("--data-dir", "benchmark-data").c_str()))
              .absolutePath();
    const QStringList sizeList
        = QString::fromStdString(flags.Text("--sizes", "1000,100000,1000000"))
              .split(QLatin1Char(','));
    std::vector<int> sizes;
    std::transform(sizeList.begin(), sizeList.end(), std::back_inserter(sizes),
                   [](const QString& size) { return size.toInt(); });
    const long long profileLookups = flags.Number("--profile-lookups", 0);
    const int profileSize = int(flags.Number("--profile-size", 100000));
    const QString stepsOutput = QString::fromStdString(flags.Text("--steps-out"));
    qorv::ProcessEnvironment::Set("QORV_LOCAL_APPDATA", dataFolder);
    ZemvoLocalDbService::Get();

    if (!stepsOutput.isEmpty()) {
        const BenchmarkLibrary library = zemvo::bench::MakeLibrary(dataFolder, profileSize, true);
        zemvo::bench::WriteLookupSteps(library, profileLookups > 0 ? profileLookups : 20000,
                                       stepsOutput);
        return 0;
    }
    if (profileLookups > 0) {
        const BenchmarkLibrary library = zemvo::bench::MakeLibrary(dataFolder, profileSize, true);
        for (long long i = 0; i < profileLookups; ++i) {
            if (!Found(library, library.ComponentId(i))) {
                std::fprintf(stderr, "component not found\n");
                return 1;
            }
        }
        return 0;
    }

    for (const int size : sizes) {
        for (const bool indexed : { true, false }) {
            std::fprintf(stderr, "library of %d components%s\n", size,
                         indexed ? ", indexed" : ", without index");
            RegisterLibraryCases(zemvo::bench::MakeLibrary(dataFolder, size, indexed));
        }
    }
    const BenchmarkLibrary smallest = zemvo::bench::MakeLibrary(dataFolder, sizes.front(), true);
    const BenchmarkLibrary largest = zemvo::bench::MakeLibrary(dataFolder, sizes.back(), true);
    using zemvo::bench::RegisterCase;
    if (sizes.size() > 1) {
        RegisterCase("GrowthPairs/" + std::to_string(smallest.components) + "/"
                         + std::to_string(largest.components),
                     [&](benchmark::State& state) { GrowthPairs(state, smallest, largest); });
    }
    RegisterCase("GetLastSyncTimeStamp",
                 [&](benchmark::State& state) { ServiceTimeStamp(state, smallest); });
    RegisterCase("RawReadTimeStamp",
                 [&](benchmark::State& state) { RawTimeStamp(state, smallest); });
    RegisterCase("TimeStampAgainstRaw",
                 [&](benchmark::State& state) { TimeStampAgainstRaw(state, smallest); });
    RegisterCase("SyncComponent", ServiceSyncComponent);
    const long long memoryLookups = flags.Number("--memory-lookups", 1000000);
    RegisterCase(
        "MemoryOverLookups",
        [&](benchmark::State& state) { MemoryOverLookups(state, smallest, memoryLookups); })
        ->Iterations(1)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
    // A few seconds a repetition: each turn is two whole processes.
    RegisterCase("ProgramFoundAgainstNotFound/" + std::to_string(largest.components) + "/indexed",
                 [&](benchmark::State& state) {
                     ProgramFoundAgainstNotFound(state, largest,
                                                 QStringLiteral(ZEMVO_LOCALDB_PROGRAM));
                 })
        ->Iterations(flags.Number("--program-turns", 10))
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
