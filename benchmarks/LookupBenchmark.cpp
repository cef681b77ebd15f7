// The service against raw SQLite making the same calls and against one raw open, each case on
// its own and in alternating pairs, on libraries of each size with and without the index; the
// time stamp read against C stdio; resident memory over many lookups.
//
//   zemvo_benchmarks [--data-dir=DIR] [--sizes=1000,100000,1000000] [--memory-lookups=N]
//                    [--profile-size=N] [--profile-lookups=N] [--steps-out=FILE]
//                    [Google Benchmark flags]
//
// --profile-lookups runs that many lookups on the indexed library of --profile-size and
// nothing else, for a profiler (callgrind, strace) to attribute the time. With --steps-out it
// instead runs that many turns of the step tables (LookupSteps.h) on that library and writes
// them as JSON.

#include "BenchmarkLibrary.h"
#include "LookupSteps.h"
#include "RawSteps.h"

#include <ZemvoInternal/LocalLibraryLayout.h>
#include <ZemvoInternal/SyncCommandIds.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>
#include <ZemvoSupport/ProcessEnvironment.h>

#include <NorqDevService/CommandManager.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using zemvobench::BenchmarkLibrary;

namespace {

using zemvobench::RawLookup;
using zemvobench::RawTimeStampRead;

const qorv::ZemvoLocalDbService* Service()
{
    return qorv::ZemvoLocalDbService::Get();
}

void ServiceLookup(benchmark::State& state, const BenchmarkLibrary& library)
{
    long long i = 0;
    for (auto _ : state) {
        auto component = Service()->GetComponentOfMaxVersion(library.key, library.ComponentId(i++));
        if (!component) {
            state.SkipWithError("component not found");
            break;
        }
        benchmark::DoNotOptimize(component);
    }
}

void ServiceSyncable(benchmark::State& state, const BenchmarkLibrary& library)
{
    long long i = 0;
    for (auto _ : state) {
        const bool syncable
            = Service()->IsComponentSyncable(library.key, library.ComponentId(i++), 4, false);
        if (!syncable) {
            state.SkipWithError("a library version of 3 is older than 4");
            break;
        }
        benchmark::DoNotOptimize(syncable);
    }
}

// A raw lookup on the library, its inputs taken from the library's own layout.
void PrepareRawLookup(RawLookup& lookup, const BenchmarkLibrary& library)
{
    lookup.path = QFile::encodeName(library.databasePath).toStdString();
    lookup.sql = qorv::LocalLibraryLayout::NewestRowQuery().toStdString();
}

void RunRaw(benchmark::State& state, const BenchmarkLibrary& library,
            void (*lookupWith)(RawLookup&))
{
    RawLookup lookup;
    PrepareRawLookup(lookup, library);
    long long i = 0;
    for (auto _ : state) {
        lookup.componentId = library.ComponentIdUtf8(i++).toStdString();
        try {
            lookupWith(lookup);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        benchmark::DoNotOptimize(lookup.row);
    }
}

// The calls the service makes: open, close, open, prepare, bind, step, read, finalize, close.
void RawSameCallsCase(benchmark::State& state, const BenchmarkLibrary& library)
{
    RunRaw(state, library, zemvobench::RawSameCalls);
}

// The least one lookup needs: one open.
void RawOpenQueryClose(benchmark::State& state, const BenchmarkLibrary& library)
{
    RunRaw(state, library, zemvobench::RawOneOpen);
}

double MicrosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

// The service, raw SQLite making the same calls and raw SQLite with one open take turns, call
// by call, each first in turn: their ratios do not drift with whatever else the machine does.
void ServiceAgainstRaw(benchmark::State& state, const BenchmarkLibrary& library)
{
    RawLookup sameCalls;
    RawLookup oneOpen;
    PrepareRawLookup(sameCalls, library);
    PrepareRawLookup(oneOpen, library);
    std::array<double, 3> us {};
    long long i = 0;
    for (auto _ : state) {
        const std::wstring id = library.ComponentId(i);
        sameCalls.componentId = oneOpen.componentId = library.ComponentIdUtf8(i).toStdString();
        bool found = true;
        try {
            for (int k = 0; k < 3; ++k) {
                const int which = int((i + k) % 3);
                const auto start = std::chrono::steady_clock::now();
                if (which == 0) {
                    found = Service()->GetComponentOfMaxVersion(library.key, id) != nullptr;
                } else if (which == 1) {
                    zemvobench::RawSameCalls(sameCalls);
                } else {
                    zemvobench::RawOneOpen(oneOpen);
                }
                us[std::size_t(which)] += MicrosecondsSince(start);
            }
        } catch (const std::exception&) {
            found = false;
        }
        ++i;
        if (!found) {
            state.SkipWithError("component not found");
            break;
        }
        benchmark::DoNotOptimize(sameCalls.row);
        benchmark::DoNotOptimize(oneOpen.row);
    }
    state.counters["service_us"] = benchmark::Counter(us[0], benchmark::Counter::kAvgIterations);
    state.counters["raw_same_calls_us"]
        = benchmark::Counter(us[1], benchmark::Counter::kAvgIterations);
    state.counters["raw_one_open_us"]
        = benchmark::Counter(us[2], benchmark::Counter::kAvgIterations);
    state.counters["ratio_same_calls"] = us[1] > 0 ? us[0] / us[1] : 0;
    state.counters["ratio_one_open"] = us[2] > 0 ? us[0] / us[2] : 0;
}

// Lookups on the smallest and the largest indexed library taking turns, by the service and by
// raw SQLite making the same calls: how a lookup's time grows with the library, free of the
// drift that separate runs have on a busy machine.
void GrowthPairs(benchmark::State& state, const BenchmarkLibrary& small,
                 const BenchmarkLibrary& large)
{
    std::array<RawLookup, 2> raw;
    PrepareRawLookup(raw[0], small);
    PrepareRawLookup(raw[1], large);
    const std::array<const BenchmarkLibrary*, 2> libraries { &small, &large };
    std::array<double, 4> us {}; // service small, service large, raw small, raw large
    long long i = 0;
    for (auto _ : state) {
        bool found = true;
        try {
            for (int k = 0; k < 4; ++k) {
                const int which = int((i + k) % 4);
                const BenchmarkLibrary& library = *libraries[std::size_t(which % 2)];
                const auto start = std::chrono::steady_clock::now();
                if (which < 2) {
                    found = Service()->GetComponentOfMaxVersion(library.key, library.ComponentId(i))
                        && found;
                } else {
                    RawLookup& lookup = raw[std::size_t(which % 2)];
                    lookup.componentId = library.ComponentIdUtf8(i).toStdString();
                    zemvobench::RawSameCalls(lookup);
                }
                us[std::size_t(which)] += MicrosecondsSince(start);
            }
        } catch (const std::exception&) {
            found = false;
        }
        ++i;
        if (!found) {
            state.SkipWithError("component not found");
            break;
        }
    }
    state.counters["service_small_us"]
        = benchmark::Counter(us[0], benchmark::Counter::kAvgIterations);
    state.counters["service_large_us"]
        = benchmark::Counter(us[1], benchmark::Counter::kAvgIterations);
    state.counters["growth_service"] = us[0] > 0 ? us[1] / us[0] : 0;
    state.counters["growth_raw_same_calls"] = us[2] > 0 ? us[3] / us[2] : 0;
}

// The floor: one connection and one prepared statement for all lookups.
void RawPersistentStatement(benchmark::State& state, const BenchmarkLibrary& library)
{
    RawLookup lookup;
    PrepareRawLookup(lookup, library);
    zemvobench::RawOpen(lookup);
    zemvobench::RawPrepare(lookup);
    long long i = 0;
    for (auto _ : state) {
        lookup.componentId = library.ComponentIdUtf8(i++).toStdString();
        try {
            zemvobench::RawBindAndStep(lookup);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        zemvobench::RawReadColumns(lookup);
        sqlite3_reset(lookup.statement);
        benchmark::DoNotOptimize(lookup.row);
    }
}

void ServiceTimeStamp(benchmark::State& state, const BenchmarkLibrary& library)
{
    std::wstring message;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Service()->GetLastSyncTimeStamp(library.key, message));
    }
}

void PrepareRawTimeStamp(RawTimeStampRead& read, const BenchmarkLibrary& library)
{
    read.appDataFolder = QFile::encodeName(library.appDataFolder).toStdString();
    read.key = QFile::encodeName(QString::fromStdWString(library.key)).toStdString();
    read.relativePath
        = QFile::encodeName(qorv::LocalLibraryLayout::TimeStampRelativePath()).toStdString();
}

// The same file read and parsed with C stdio: the first line as a base-10 integer.
void RawTimeStamp(benchmark::State& state, const BenchmarkLibrary& library)
{
    RawTimeStampRead read;
    PrepareRawTimeStamp(read, library);
    for (auto _ : state) {
        try {
            zemvobench::RawReadTimeStamp(read);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        benchmark::DoNotOptimize(read.value);
    }
}

// The two time stamp reads taking turns, as the lookups do.
void TimeStampAgainstRaw(benchmark::State& state, const BenchmarkLibrary& library)
{
    RawTimeStampRead read;
    PrepareRawTimeStamp(read, library);
    std::wstring message;
    std::array<double, 2> us {};
    long long i = 0;
    for (auto _ : state) {
        long long fromService = 0;
        for (int k = 0; k < 2; ++k) {
            const auto start = std::chrono::steady_clock::now();
            if ((i + k) % 2 == 0) {
                fromService = Service()->GetLastSyncTimeStamp(library.key, message);
            } else {
                try {
                    zemvobench::RawReadTimeStamp(read);
                } catch (const std::exception&) {
                    read.value = -2;
                }
            }
            us[std::size_t((i + k) % 2)] += MicrosecondsSince(start);
        }
        ++i;
        if (fromService != read.value) {
            state.SkipWithError("the service and stdio read different time stamps");
            break;
        }
    }
    state.counters["service_us"] = benchmark::Counter(us[0], benchmark::Counter::kAvgIterations);
    state.counters["raw_us"] = benchmark::Counter(us[1], benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = us[1] > 0 ? us[0] / us[1] : 0;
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
        benchmark::DoNotOptimize(Service()->SyncComponent(L"k", L"comp-0000042", 7, message));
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
            benchmark::DoNotOptimize(
                Service()->GetComponentOfMaxVersion(library.key, library.ComponentId(i)));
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

struct Options
{
    QString dataFolder;
    std::vector<int> sizes { 1000, 100000, 1000000 };
    long long memoryLookups = 1000000;
    long long profileLookups = 0;
    int profileSize = 100000;
    QString stepsOutput;
};

// Takes this program's own flags out of the arguments, leaving Google Benchmark's.
Options TakeOptions(int& argc, char** argv)
{
    Options options;
    options.dataFolder = QDir::currentPath() + QStringLiteral("/benchmark-data");
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const QString value = argument.section(QLatin1Char('='), 1);
        if (argument.startsWith(QLatin1String("--data-dir="))) {
            options.dataFolder = QDir(value).absolutePath();
        } else if (argument.startsWith(QLatin1String("--sizes="))) {
            options.sizes.clear();
            for (const QString& size : value.split(QLatin1Char(','))) {
                options.sizes.push_back(size.toInt());
            }
        } else if (argument.startsWith(QLatin1String("--memory-lookups="))) {
            options.memoryLookups = value.toLongLong();
        } else if (argument.startsWith(QLatin1String("--profile-lookups="))) {
            options.profileLookups = value.toLongLong();
        } else if (argument.startsWith(QLatin1String("--steps-out="))) {
            options.stepsOutput = value;
        } else if (argument.startsWith(QLatin1String("--profile-size="))) {
            options.profileSize = value.toInt();
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return options;
}

void RegisterLibraryCases(const BenchmarkLibrary& library)
{
    const std::string suffix
        = "/" + std::to_string(library.components) + (library.indexed ? "/indexed" : "/plain");
    const auto add
        = [&](const char* name, void (*run)(benchmark::State&, const BenchmarkLibrary&)) {
              benchmark::RegisterBenchmark((name + suffix).c_str(), run, library)
                  ->Unit(benchmark::kMicrosecond);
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
    Options options = TakeOptions(argc, argv);
    qorv::ProcessEnvironment::Set("QORV_LOCAL_APPDATA", options.dataFolder);
    Service();

    if (!options.stepsOutput.isEmpty()) {
        const BenchmarkLibrary library
            = zemvobench::MakeLibrary(options.dataFolder, options.profileSize, true);
        zemvobench::WriteLookupSteps(library, options.dataFolder,
                                     options.profileLookups > 0 ? options.profileLookups : 20000,
                                     options.stepsOutput);
        return 0;
    }
    if (options.profileLookups > 0) {
        const BenchmarkLibrary library
            = zemvobench::MakeLibrary(options.dataFolder, options.profileSize, true);
        for (long long i = 0; i < options.profileLookups; ++i) {
            if (!Service()->GetComponentOfMaxVersion(library.key, library.ComponentId(i))) {
                std::fprintf(stderr, "component not found\n");
                return 1;
            }
        }
        return 0;
    }

    for (const int size : options.sizes) {
        for (const bool indexed : { true, false }) {
            std::fprintf(stderr, "library of %d components%s\n", size,
                         indexed ? ", indexed" : ", without index");
            RegisterLibraryCases(zemvobench::MakeLibrary(options.dataFolder, size, indexed));
        }
    }
    const BenchmarkLibrary smallest
        = zemvobench::MakeLibrary(options.dataFolder, options.sizes.front(), true);
    if (options.sizes.size() > 1) {
        const BenchmarkLibrary largest
            = zemvobench::MakeLibrary(options.dataFolder, options.sizes.back(), true);
        benchmark::RegisterBenchmark(("GrowthPairs/" + std::to_string(smallest.components) + "/"
                                      + std::to_string(largest.components))
                                         .c_str(),
                                     GrowthPairs, smallest, largest)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("GetLastSyncTimeStamp", ServiceTimeStamp, smallest)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RawReadTimeStamp", RawTimeStamp, smallest)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TimeStampAgainstRaw", TimeStampAgainstRaw, smallest)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SyncComponent", ServiceSyncComponent)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("MemoryOverLookups", MemoryOverLookups, smallest,
                                 options.memoryLookups)
        ->Iterations(1)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
