// Costs of the service against the raw SQLite work each answer needs, measured in one run.
//
//   zemvo_benchmarks [--data-dir=DIR] [--sizes=1000,100000,1000000] [--memory-lookups=N]
//                    [--profile-size=N] [--profile-lookups=N] [--steps-out=FILE]
//                    [Google Benchmark flags]
//
// --profile-lookups runs that many lookups on the indexed library of --profile-size and
// nothing else, for a profiler (callgrind, strace) to attribute the time. --steps-out times
// the steps of the lookup on that library, the same way, and writes them as JSON.

#include "BenchmarkLibrary.h"
#include "LookupSteps.h"

#include <ZemvoLocalDbService/SyncCommandIds.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <NorqDevService/CommandManager.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using zemvobench::BenchmarkLibrary;

namespace {

// The text of the service's lookup, so that both sides prepare the same statement.
const char kLookupSql[] = "SELECT * FROM ComponentId WHERE Id = ? ORDER BY Version DESC LIMIT 1";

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

// What one row gives the caller: the five columns as they leave SQLite.
struct RawRow
{
    std::string id;
    int version = 0;
    std::string name;
    std::string publicCompId;
    std::string categoryCode;
};

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

bool StepAndRead(sqlite3_stmt* statement, const QByteArray& id, RawRow& row)
{
    sqlite3_bind_text(statement, 1, id.constData(), static_cast<int>(id.size()), SQLITE_STATIC);
    if (sqlite3_step(statement) != SQLITE_ROW) {
        return false;
    }
    row.id = ColumnText(statement, 0);
    row.version = sqlite3_column_int(statement, 1);
    row.name = ColumnText(statement, 2);
    row.publicCompId = ColumnText(statement, 3);
    row.categoryCode = ColumnText(statement, 4);
    return true;
}

// One lookup's work with the C library alone: open, prepare, bind, step, read, finalize, close.
bool RawLookup(const QByteArray& path, const QByteArray& id, RawRow& row)
{
    sqlite3* database = nullptr;
    sqlite3_stmt* statement = nullptr;
    const bool found = sqlite3_open_v2(path.constData(), &database,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(database, kLookupSql, -1, &statement, nullptr) == SQLITE_OK
        && StepAndRead(statement, id, row);
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return found;
}

void RawOpenQueryClose(benchmark::State& state, const BenchmarkLibrary& library)
{
    const QByteArray path = QFile::encodeName(library.databasePath);
    long long i = 0;
    for (auto _ : state) {
        RawRow row;
        if (!RawLookup(path, library.ComponentIdUtf8(i++), row)) {
            state.SkipWithError("component not found");
            break;
        }
        benchmark::DoNotOptimize(row);
    }
}

// The service and the raw open-query-close taking turns, call by call: their ratio does not
// drift with whatever else the machine is doing.
void ServiceAgainstRaw(benchmark::State& state, const BenchmarkLibrary& library)
{
    const QByteArray path = QFile::encodeName(library.databasePath);
    double serviceUs = 0;
    double rawUs = 0;
    long long i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto component = Service()->GetComponentOfMaxVersion(library.key, library.ComponentId(i));
        const auto between = std::chrono::steady_clock::now();
        RawRow row;
        const bool found = RawLookup(path, library.ComponentIdUtf8(i++), row);
        const auto end = std::chrono::steady_clock::now();
        if (!component || !found) {
            state.SkipWithError("component not found");
            break;
        }
        benchmark::DoNotOptimize(row);
        serviceUs += std::chrono::duration<double, std::micro>(between - start).count();
        rawUs += std::chrono::duration<double, std::micro>(end - between).count();
    }
    state.counters["service_us"]
        = benchmark::Counter(serviceUs, benchmark::Counter::kAvgIterations);
    state.counters["raw_us"] = benchmark::Counter(rawUs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = rawUs > 0 ? serviceUs / rawUs : 0;
}

// The floor: one connection and one prepared statement for all lookups.
void RawPersistentStatement(benchmark::State& state, const BenchmarkLibrary& library)
{
    sqlite3* database = nullptr;
    sqlite3_stmt* statement = nullptr;
    sqlite3_open_v2(QFile::encodeName(library.databasePath).constData(), &database,
                    SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_prepare_v2(database, kLookupSql, -1, &statement, nullptr);
    long long i = 0;
    for (auto _ : state) {
        RawRow row;
        const bool found = StepAndRead(statement, library.ComponentIdUtf8(i++), row);
        sqlite3_reset(statement);
        if (!found) {
            state.SkipWithError("component not found");
            break;
        }
        benchmark::DoNotOptimize(row);
    }
    sqlite3_finalize(statement);
    sqlite3_close(database);
}

void ServiceTimeStamp(benchmark::State& state, const BenchmarkLibrary& library)
{
    std::wstring message;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Service()->GetLastSyncTimeStamp(library.key, message));
    }
}

// The same file read and parsed by hand: the first line as a base-10 integer.
void RawTimeStamp(benchmark::State& state, const BenchmarkLibrary& library)
{
    const QByteArray path = QFile::encodeName(library.timeStampPath);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.constData(), "rb");
        if (!file) {
            state.SkipWithError("no time stamp file");
            break;
        }
        std::string content;
        char buffer[4096];
        for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            content.append(buffer, read);
        }
        std::fclose(file);
        const std::string firstLine = content.substr(0, content.find("\r\n"));
        char* end = nullptr;
        const long long value = std::strtoll(firstLine.c_str(), &end, 10);
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(end);
    }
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
    add("RawOpenQueryClose", RawOpenQueryClose);
    add("RawPersistentStatement", RawPersistentStatement);
    add("ServiceAgainstRaw", ServiceAgainstRaw);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Options options = TakeOptions(argc, argv);
    qputenv("QORV_LOCAL_APPDATA", QFile::encodeName(options.dataFolder));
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
    benchmark::RegisterBenchmark("GetLastSyncTimeStamp", ServiceTimeStamp, smallest)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RawReadTimeStamp", RawTimeStamp, smallest)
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
