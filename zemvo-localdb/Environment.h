#pragma once

#include "Outcome.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace zemvo::localdb {

/// What the program runs with: the versions, Qt's SQLite driver and the application-data
/// folder the service reads.
struct Environment
{
    QString programVersion;
    QString qtRunTimeVersion;
    QString qtBuildVersion;
    bool driverAvailable = false;
    QString sqliteVersion; ///< sqlite_version() through the driver; empty without it
    QStringList
        pluginFolders; ///< QCoreApplication::libraryPaths(), where sqldrivers/ is looked for
    QString appDataFolder;
    QString appDataSource; ///< "--appdata", "QORV_LOCAL_APPDATA" or "default"
};

/// Looks at the driver through a connection to an in-memory database: no file is opened, and
/// Qt's own warnings of a missing driver are kept off standard error.
Environment ExamineEnvironment(const std::optional<QString>& appDataOption);

/// That the driver is missing, where it was looked for and what to install; one line each.
QString DriverMissingMessage(const Environment& environment);

/// The same in one line, for JSON and for check's problem; what to do is the service's
/// ServiceMessages::DriverFix.
QString DriverMissingSummary();

/// The environment for people (one field each) and for JSON; SqliteText is SQLite's line.
Fields EnvironmentFields(const Environment& environment);
QJsonObject EnvironmentJson(const Environment& environment);
QString SqliteText(const Environment& environment);

} // namespace zemvo::localdb
