/*
 * Times a component lookup and a time stamp read three ways: as a step-by-step Qt replay, as one
 * call to the service and as raw steps. WriteLookupSteps fills a single Turn with the inputs, runs
 * warm-up turns, clears their samples and runs the measured turns, first for lookups and then for
 * time stamps. Each turn appends its times to a Totals and throws if the three results differ,
 * which ends the run before the output file is opened. StepsJson then reduces the samples to
 * medians and means.
 */
#include "LookupSteps.h"

#include "QtSteps.h"
#include "RawSteps.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace zemvo::bench {

namespace {

// Each turn's time of each step: under a shared machine's load the mean is at the mercy of a
// few long waits, so the report gives medians.
template<std::size_t Count> struct Totals
{
    // Indexed by step first and by turn second: qt[2][5] is the third step's time in the sixth
    // turn since the samples were last cleared.
    std::array<std::vector<double>, Count> qt;
    std::array<std::vector<double>, Count> raw;
    // The service call is timed as a whole, so it has one sample a turn and no split into steps.
    std::vector<double> service;
};

// Runs the steps in order, adding each one's time to its samples.
template<typename State, typename Steps, typename Samples>
void RunTimed(State& state, const Steps& steps, Samples& samples)
{
    RunSteps(state, steps, [&](std::size_t i, double us) { samples[i].push_back(us); });
}

// Takes a copy because nth_element reorders its input. An even count gives the upper of the two
// middle values, not their average: for 4, 1, 3, 2 the index is 4 / 2 = 2 and the result is 3.
double Median(std::vector<double> values)
{
    // Without samples middle would equal end() and could not be dereferenced; a run of zero
    // lookups therefore reports 0.
    if (values.empty()) {
        return 0;
    }
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double Mean(const std::vector<double>& values)
{
    // The start value 0.0 makes accumulate add in double; an int 0 would cut off the fraction
    // after every addition.
    return values.empty()
        ? 0
        : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// Goes through QString so that the result has the platform's wchar_t encoding, UTF-16 on Windows
// and UCS-4 where wchar_t is four bytes.
std::wstring Wide(const std::string& utf8)
{
    return QString::fromStdString(utf8).toStdWString();
}

void CheckSame(const qorv::IProjectComponent& a, const qorv::IProjectComponent& b)
{
    if (a.Id != b.Id || a.Version != b.Version || a.Name != b.Name
        || a.PublicCompId != b.PublicCompId || a.CategoryCode != b.CategoryCode) {
        throw std::runtime_error("the replay and the service give different records");
    }
}

// The raw row holds its text as UTF-8, so each text field is widened before the comparison; the
// version is compared as it is.
void CheckSame(const qorv::IProjectComponent& a, const RawRow& raw)
{
    if (a.Id != Wide(raw.id) || a.Version != raw.version || a.Name != Wide(raw.name)
        || a.PublicCompId != Wide(raw.publicCompId) || a.CategoryCode != Wide(raw.categoryCode)) {
        throw std::runtime_error("the service and raw SQLite give different records");
    }
}

struct Turn
{
    // Held by reference, so the library must outlive the Turn.
    const BenchmarkLibrary& library;
    QtLookup qt;
    RawLookup raw;
    QtTimeStampRead qtTimeStamp;
    RawTimeStampRead rawTimeStamp;
};

// One lookup each by the replay, the service and raw SQLite, taking turns.
void LookupTurn(Turn& turn, long long i, Totals<kLookupStepCount>& totals)
{
    // The replay and the service share the wide id, while the raw steps get the same component's
    // id as UTF-8. Both are made before TakeTurns, so no timed action pays for them.
    turn.qt.componentId = turn.library.ComponentId(i);
    turn.raw.componentId = turn.library.ComponentIdUtf8(i).toStdString();
    // Starts out null on every turn, so a lookup that finds nothing cannot pass with the previous
    // turn's component.
    std::shared_ptr<qorv::IProjectComponent> fromService;
    std::array<double, 3> us {};
    TakeTurns(i,
              { [&] { RunTimed(turn.qt, kQtLookupSteps, totals.qt); },
                [&] {
                    fromService = qorv::ZemvoLocalDbService::Get()->GetComponentOfMaxVersion(
                        turn.library.key, turn.qt.componentId);
                },
                [&] {
                    RunTimed(turn.raw, kRawLookupSteps, totals.raw);
                } },
              us);
    // The service is the second of the three actions, hence index 1. The other two record their
    // times step by step through RunTimed.
    totals.service.push_back(us[1]);
    if (!fromService) {
        throw std::runtime_error("component not found");
    }
    // Two comparisons cover all three results, with the service's record as the common side.
    CheckSame(*turn.qt.component, *fromService);
    CheckSame(*fromService, turn.raw.row);
}

// Works like LookupTurn, but the result is a single number, so a plain comparison takes the place
// of CheckSame.
void TimeStampTurn(Turn& turn, long long i, Totals<kTimeStampStepCount>& totals)
{
    long long fromService = 0;
    std::wstring message;
    std::array<double, 3> us {};
    TakeTurns(i,
              { [&] { RunTimed(turn.qtTimeStamp, kQtTimeStampSteps, totals.qt); },
                [&] {
                    fromService = qorv::ZemvoLocalDbService::Get()->GetLastSyncTimeStamp(
                        turn.library.key, message);
                },
                [&] {
                    RunTimed(turn.rawTimeStamp, kRawTimeStampSteps, totals.raw);
                } },
              us);
    totals.service.push_back(us[1]);
    if (fromService != turn.qtTimeStamp.value || fromService != turn.rawTimeStamp.value) {
        throw std::runtime_error("the replay, the service and stdio read different time stamps");
    }
}

} // namespace

// Named, out of line and outside the anonymous namespace: the profile collects in them alone.
ZEMVO_BENCH_STEP void MeasureLookupTurns(Turn& turn, long long turns,
                                         Totals<kLookupStepCount>& totals);
ZEMVO_BENCH_STEP void MeasureTimeStampTurns(Turn& turn, long long turns,
                                            Totals<kTimeStampStepCount>& totals);

void MeasureLookupTurns(Turn& turn, long long turns, Totals<kLookupStepCount>& totals)
{
    for (long long i = 0; i < turns; ++i) {
        LookupTurn(turn, i, totals);
    }
}

void MeasureTimeStampTurns(Turn& turn, long long turns, Totals<kTimeStampStepCount>& totals)
{
    for (long long i = 0; i < turns; ++i) {
        TimeStampTurn(turn, i, totals);
    }
}

namespace {

// Pairs row i of the Qt table with row i of the raw table in one JSON object, so both tables must
// list matching steps at the same index.
template<typename QtEntries, typename RawEntries, std::size_t Count>
QJsonObject StepsJson(const QtEntries& qtSteps, const RawEntries& rawSteps,
                      const Totals<Count>& totals, long long turns)
{
    QJsonArray steps;
    double qtSum = 0;
    double rawSum = 0;
    for (std::size_t i = 0; i < Count; ++i) {
        const double qtUs = Median(totals.qt[i]);
        // A raw row may have no function to run, where the raw side has no counterpart to the Qt
        // step; it is reported as 0 and adds nothing to the sum.
        const double rawUs = rawSteps[i].run ? Median(totals.raw[i]) : 0.0;
        // The totals are sums of step medians, which need not equal the median of whole turns.
        // With steps of 1, 1, 10 and 10, 1, 1 over three turns the medians add up to 2, yet the
        // turns took 11, 2 and 11.
        qtSum += qtUs;
        rawSum += rawUs;
        steps.append(QJsonObject {
            { QStringLiteral("step"), QString::fromLatin1(qtSteps[i].label) },
            { QStringLiteral("function"), QString::fromLatin1(qtSteps[i].function) },
            { QStringLiteral("us"), qtUs },
            { QStringLiteral("mean_us"), Mean(totals.qt[i]) },
            { QStringLiteral("raw_step"), QString::fromLatin1(rawSteps[i].label) },
            { QStringLiteral("raw_function"),
              rawSteps[i].function ? QString::fromLatin1(rawSteps[i].function) : QString() },
            { QStringLiteral("raw_us"), rawUs },
            { QStringLiteral("raw_mean_us"), rawSteps[i].run ? Mean(totals.raw[i]) : 0.0 },
        });
    }
    return QJsonObject {
        { QStringLiteral("turns"), double(turns) },
        { QStringLiteral("service_us"), Median(totals.service) },
        { QStringLiteral("service_mean_us"), Mean(totals.service) },
        { QStringLiteral("replay_us"), qtSum },
        { QStringLiteral("raw_us"), rawSum },
        { QStringLiteral("steps"), steps },
    };
}

} // namespace

void WriteLookupSteps(const BenchmarkLibrary& library, long long lookups, const QString& outputPath)
{
    // The braces follow the order of Turn's fields: library, qt, raw, qtTimeStamp, rawTimeStamp.
    Turn turn { library,
                {},
                { library.fileSystemFolder, library.fileSystemKey },
                {},
                { library.fileSystemFolder, library.fileSystemKey } };
    // Set once for the whole run; the replay's steps read the folder and key but do not change
    // them. Only the component id changes from turn to turn.
    turn.qt.appDataFolder = turn.qtTimeStamp.appDataFolder = library.appDataFolder;
    turn.qt.key = turn.qtTimeStamp.key = library.key;

    // The first turns load the driver and fill the file system's caches; they are not counted.
    constexpr long long warmUp = 20;
    Totals<kLookupStepCount> lookupTotals;
    for (long long i = 0; i < warmUp; ++i) {
        LookupTurn(turn, i, lookupTotals);
    }
    // Without this the warm-up samples would stay in the vectors and count in the medians and
    // means. The Turn itself is kept, and the measured turns start again from index 0.
    lookupTotals = {};
    MeasureLookupTurns(turn, lookups, lookupTotals);

    Totals<kTimeStampStepCount> timeStampTotals;
    for (long long i = 0; i < warmUp; ++i) {
        TimeStampTurn(turn, i, timeStampTotals);
    }
    timeStampTotals = {};
    MeasureTimeStampTurns(turn, lookups, timeStampTotals);

    QJsonObject result {
        { QStringLiteral("components"), library.components },
        // For the cold-start runs, which look up one of its components in the same library.
        { QStringLiteral("key"), QString::fromStdWString(library.key) },
        { QStringLiteral("middle_component"),
          QString::fromUtf8(library.ComponentIdUtf8(library.components / 2)) },
        { QStringLiteral("lookup"),
          StepsJson(kQtLookupSteps, kRawLookupSteps, lookupTotals, lookups) },
        { QStringLiteral("time_stamp"),
          StepsJson(kQtTimeStampSteps, kRawTimeStampSteps, timeStampTotals, lookups) },
    };
    // Opened only after all turns have passed their checks, so a mismatch leaves an earlier report
    // untouched.
    QFile out(outputPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write " + outputPath.toStdString());
    }
    out.write(QJsonDocument(result).toJson());
}

} // namespace zemvo::bench
