#pragma once

// The service's lookup and time stamp read replayed with the same Qt calls, one function per
// step, for the step tables and the cold-start program. The service's own functions are not
// reachable from here; LookupSteps.cpp checks on every replay that the replay and the service
// give the same record and the same time stamp, so the replay cannot drift from them unseen.

#include "RawSteps.h"

#include <Qorv.Core/IProjectComponent.h>

#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace zemvobench {

struct QtLookup
{
    QString appDataFolder;
    std::wstring key;
    std::wstring componentId;

    QString path;
    QSqlDatabase database;
    std::optional<QSqlQuery> query;
    std::unique_ptr<QSqlQueryModel> model;
    QSqlRecord record;
    std::shared_ptr<qorv::IProjectComponent> component;
};

using QtLookupStep = void (*)(QtLookup&);

struct QtLookupStepEntry
{
    const char* label;
    QtLookupStep run;
    const char* function; ///< as callgrind names it
};

ZEMVO_BENCH_STEP void QtFindDatabase(QtLookup& lookup);
ZEMVO_BENCH_STEP void QtDatabase(QtLookup& lookup);
ZEMVO_BENCH_STEP void QtOpen(QtLookup& lookup);
ZEMVO_BENCH_STEP void QtPrepare(QtLookup& lookup);
ZEMVO_BENCH_STEP void QtBindAndExec(QtLookup& lookup);
ZEMVO_BENCH_STEP void QtModel(QtLookup& lookup);
ZEMVO_BENCH_STEP void QtRecord(QtLookup& lookup);
ZEMVO_BENCH_STEP void QtFillComponent(QtLookup& lookup);
ZEMVO_BENCH_STEP void QtDestroyQuery(QtLookup& lookup);
ZEMVO_BENCH_STEP void QtClose(QtLookup& lookup);

/// In the order the service makes them; row for row with kRawLookupSteps.
extern const std::array<QtLookupStepEntry, kLookupStepCount> kQtLookupSteps;

struct QtTimeStampRead
{
    QString appDataFolder;
    std::wstring key;

    QString path;
    std::optional<QFile> file;
    QByteArray content;
    QStringList lines;
    long long value = 0;
};

using QtTimeStampStep = void (*)(QtTimeStampRead&);

struct QtTimeStampStepEntry
{
    const char* label;
    QtTimeStampStep run;
    const char* function; ///< as callgrind names it
};

ZEMVO_BENCH_STEP void QtComposeTimeStampPath(QtTimeStampRead& read);
ZEMVO_BENCH_STEP void QtTimeStampCheckFile(QtTimeStampRead& read);
ZEMVO_BENCH_STEP void QtTimeStampOpen(QtTimeStampRead& read);
ZEMVO_BENCH_STEP void QtTimeStampReadAll(QtTimeStampRead& read);
ZEMVO_BENCH_STEP void QtTimeStampClose(QtTimeStampRead& read);
ZEMVO_BENCH_STEP void QtTimeStampSplit(QtTimeStampRead& read);
ZEMVO_BENCH_STEP void QtTimeStampParse(QtTimeStampRead& read);

/// Row for row with kRawTimeStampSteps.
extern const std::array<QtTimeStampStepEntry, kTimeStampStepCount> kQtTimeStampSteps;

} // namespace zemvobench
