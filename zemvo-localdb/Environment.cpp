/*
 * Gathers the versions, the driver's state and the application-data folder into one Environment,
 * then words it as text fields, JSON or an error message. ExamineEnvironment is the only step that
 * looks at the system; the functions after it format the values they are handed. The driver is
 * judged by a real query and not by its presence in a list, so the version string and the
 * availability flag agree. While that query runs, the process-wide Qt message handler is replaced
 * and then put back.
 */
#include "Environment.h"

#include <ZemvoInternal/LocalLibraryLayout.h>
#include <ZemvoInternal/ServiceMessages.h>
#include <ZemvoLocalDbService/private/ComponentLookup_p.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QtGlobal>

namespace zemvo::localdb {

namespace layout = qorv::LocalLibraryLayout;

namespace {

// A driver that is found but does not load makes Qt warn on standard error; the program says
// it in its own words instead.
QtMessageHandler s_pPreviousHandler = nullptr;

void DropDriverWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only warnings with this prefix are swallowed; everything else still reaches the handler that
    // was installed before.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QSqlDatabase:"))) {
        return;
    }
    if (s_pPreviousHandler) {
        s_pPreviousHandler(type, context, message);
    }
}

// sqlite_version() of the library behind the driver; empty when the driver does not load.
QString SqliteVersion()
{
    // This tells only that a plugin for the driver was found. Whether it loads shows after
    // addDatabase, through isValid.
    if (!QSqlDatabase::isDriverAvailable(layout::DriverName())) {
        return QString();
    }
    s_pPreviousHandler = qInstallMessageHandler(DropDriverWarnings);
    const QString connectionName = QStringLiteral("zemvo-localdb-driver-probe");
    QString version;
    {
        // The inner block destroys the query and the database object before removeDatabase, which
        // otherwise warns that the connection is still in use and leaves its queries unable to
        // work.
        QSqlDatabase database = QSqlDatabase::addDatabase(layout::DriverName(), connectionName);
        database.setDatabaseName(QStringLiteral(":memory:"));
        if (database.isValid() && database.open()) {
            QSqlQuery query(database);
            if (query.exec(QStringLiteral("SELECT sqlite_version()")) && query.next()) {
                version = query.value(0).toString();
            }
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    // Put back only after the connection is removed, so the filter covers the probe's whole life.
    qInstallMessageHandler(s_pPreviousHandler);
    return version;
}

} // namespace

Environment ExamineEnvironment(const std::optional<QString>& appDataOption)
{
    Environment environment;
    environment.programVersion = QCoreApplication::applicationVersion();
    environment.qtRunTimeVersion = QString::fromLatin1(qVersion());
    environment.qtBuildVersion = QStringLiteral(QT_VERSION_STR);
    environment.sqliteVersion = SqliteVersion();
    // A driver that is listed but cannot load, open or answer leaves the version empty and counts
    // as not available.
    environment.driverAvailable = !environment.sqliteVersion.isEmpty();
    environment.pluginFolders = QCoreApplication::libraryPaths();
    environment.appDataFolder = qorv::ComponentLookup::AppDataFolder();
    // Only the label is chosen here, the option first and then the variable. A variable set to an
    // empty string counts as unset and gives "default", while an option given with an empty value
    // still gives "--appdata".
    if (appDataOption) {
        environment.appDataSource = QStringLiteral("--appdata");
    } else if (!qEnvironmentVariableIsEmpty("QORV_LOCAL_APPDATA")) {
        environment.appDataSource = QStringLiteral("QORV_LOCAL_APPDATA");
    } else {
        environment.appDataSource = QStringLiteral("default");
    }
    return environment;
}

QString DriverMissingSummary()
{
    return qorv::ServiceMessages::DriverNotAvailable()
        + QStringLiteral(": no lookup can read a library");
}

QString DriverMissingMessage(const Environment& environment)
{
    // The summary is the first line; the two indented lines below it tell where the driver was
    // searched for and how to fix it.
    return DriverMissingSummary() + QStringLiteral("\n  ")
        + qorv::ServiceMessages::DriverSearched(environment.pluginFolders)
        + QStringLiteral("\n  to fix: ") + qorv::ServiceMessages::DriverFix() + QLatin1Char('\n');
}

QJsonObject EnvironmentJson(const Environment& environment)
{
    // The keys are the same with and without a driver: without one, "sqliteDriver" is false and
    // "sqlite" is an empty string.
    return QJsonObject {
        { QStringLiteral("program"), environment.programVersion },
        { QStringLiteral("qt"), environment.qtRunTimeVersion },
        { QStringLiteral("qtBuild"), environment.qtBuildVersion },
        { QStringLiteral("sqliteDriver"), environment.driverAvailable },
        { QStringLiteral("sqlite"), environment.sqliteVersion },
        { QStringLiteral("pluginFolders"), QJsonArray::fromStringList(environment.pluginFolders) },
        { QStringLiteral("appData"), environment.appDataFolder },
        { QStringLiteral("appDataFrom"), environment.appDataSource },
    };
}

QString SqliteText(const Environment& environment)
{
    return environment.driverAvailable
        ? QStringLiteral("%1 (through Qt's driver %2)")
              .arg(environment.sqliteVersion, layout::DriverName())
        : QStringLiteral("unknown, without Qt's driver %1").arg(layout::DriverName());
}

Fields EnvironmentFields(const Environment& environment)
{
    Fields fields = {
        { QStringLiteral("program"),
          QStringLiteral("zemvo-localdb ") + environment.programVersion },
        { QStringLiteral("Qt"),
          QStringLiteral("%1 (built with %2)")
              .arg(environment.qtRunTimeVersion, environment.qtBuildVersion) },
        { QStringLiteral("SQLite"), SqliteText(environment) },
    };
    // Each folder gets a field of its own under the same label, in Qt's search order; an empty
    // list adds none.
    for (const QString& folder : environment.pluginFolders) {
        fields.append({ QStringLiteral("plugin folder"), folder });
    }
    // Both values go into one arg call, so a folder name that contains "%2" is kept as it is and
    // not taken for the second place marker.
    fields.append({ QStringLiteral("app data"),
                    QStringLiteral("%1 (from %2)")
                        .arg(environment.appDataFolder, environment.appDataSource) });
    return fields;
}

} // namespace zemvo::localdb
