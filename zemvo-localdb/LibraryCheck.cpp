#include "LibraryCheck.h"

#include <ZemvoLocalDbService/LocalLibraryLayout.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <algorithm>

namespace zemvolocaldb {

namespace layout = qorv::LocalLibraryLayout;

namespace {

QStringList ReadColumnNames(const QSqlDatabase& database)
{
    QStringList names;
    QSqlQuery query(database);
    if (query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(layout::ComponentTable()))) {
        while (query.next()) {
            names << query.value(1).toString();
        }
    }
    return names;
}

std::int64_t CountOf(const QSqlDatabase& database, const QString& expression)
{
    QSqlQuery query(database);
    if (!query.exec(
            QStringLiteral("SELECT COUNT(%1) FROM %2").arg(expression, layout::ComponentTable()))
        || !query.next()) {
        return -1;
    }
    return query.value(0).toLongLong();
}

QStringList ExplainLookup(const QSqlDatabase& database)
{
    QStringList plan;
    QSqlQuery query(database);
    if (!query.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + layout::NewestRowQuery())) {
        return plan;
    }
    query.addBindValue(QString());
    if (query.exec()) {
        while (query.next()) {
            plan << query.value(3).toString();
        }
    }
    return plan;
}

// Served by an index: the rows of the id are searched, not scanned, and come out in order of
// version without a sort of their own.
bool IsServedByIndex(const QStringList& plan)
{
    const bool searched = std::any_of(plan.begin(), plan.end(), [](const QString& step) {
        return step.startsWith(QLatin1String("SEARCH")) && step.contains(QLatin1String("INDEX"));
    });
    const bool sorted = std::any_of(plan.begin(), plan.end(), [](const QString& step) {
        return step.contains(QLatin1String("TEMP B-TREE"));
    });
    return searched && !sorted;
}

void ExamineDatabase(const QSqlDatabase& database, LibraryFindings& findings)
{
    // Opening is lazy in SQLite: only a first read shows whether the file is a database.
    QSqlQuery probe(database);
    if (!probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))) {
        findings.databaseError = probe.lastError().text();
        return;
    }
    findings.databaseOpens = true;

    const QStringList columnNames = ReadColumnNames(database);
    findings.tableExists = !columnNames.isEmpty();
    for (LibraryFindings::Column& column : findings.columns) {
        column.exists = columnNames.contains(column.name, Qt::CaseInsensitive);
    }
    if (!findings.tableExists) {
        return;
    }
    findings.rowCount = CountOf(database, QStringLiteral("*"));
    findings.distinctIdCount = CountOf(database, QStringLiteral("DISTINCT ") + layout::IdColumn());
    findings.queryPlan = ExplainLookup(database);
    findings.indexed = IsServedByIndex(findings.queryPlan);
}

void CheckDatabase(LibraryFindings& findings)
{
    const QString connectionName = QStringLiteral("zemvo-localdb-check-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase database
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        database.setDatabaseName(findings.databasePath);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (database.open()) {
            ExamineDatabase(database, findings);
        } else {
            findings.databaseError = database.lastError().text();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace

bool LibraryFindings::AllColumnsExist() const
{
    return std::all_of(columns.begin(), columns.end(),
                       [](const Column& column) { return column.exists; });
}

bool LibraryFindings::Usable() const
{
    return databaseExists && databaseOpens && tableExists && AllColumnsExist()
        && timeStampError.isEmpty();
}

LibraryFindings CheckLibrary(const QString& appDataFolder, const std::wstring& libraryKey)
{
    LibraryFindings findings;
    findings.databasePath
        = layout::ComposeLocalPath(appDataFolder, libraryKey, layout::DatabaseRelativePath());
    findings.timeStampPath
        = layout::ComposeLocalPath(appDataFolder, libraryKey, layout::TimeStampRelativePath());
    findings.databaseExists = QFileInfo::exists(findings.databasePath);
    findings.timeStampExists = QFileInfo::exists(findings.timeStampPath);
    for (const QString& name : { layout::IdColumn(), layout::VersionColumn(), layout::NameColumn(),
                                 layout::PublicCompIdColumn(), layout::CategoryCodeColumn() }) {
        findings.columns.push_back(LibraryFindings::Column { name, false });
    }

    // Without a file there is nothing to open; opening would only report the missing file.
    if (findings.databaseExists) {
        CheckDatabase(findings);
    }
    if (!findings.indexed && findings.tableExists) {
        findings.suggestedIndex
            = QStringLiteral("CREATE INDEX %1_%2_%3 ON %1 (%2, %3);")
                  .arg(layout::ComponentTable(), layout::IdColumn(), layout::VersionColumn());
    }

    std::wstring message;
    findings.timeStamp
        = qorv::ZemvoLocalDbService::Get()->GetLastSyncTimeStamp(libraryKey, message);
    findings.timeStampError = QString::fromStdWString(message);
    return findings;
}

} // namespace zemvolocaldb
