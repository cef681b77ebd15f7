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

namespace zemvo::bench {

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

/// The steps, each a function of QtSteps.cpp, in the order the service makes them; row for
/// row with kRawLookupSteps.
extern const std::array<Step<QtLookup>, kLookupStepCount> kQtLookupSteps;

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

/// Row for row with kRawTimeStampSteps.
extern const std::array<Step<QtTimeStampRead>, kTimeStampStepCount> kQtTimeStampSteps;

} // namespace zemvo::bench
