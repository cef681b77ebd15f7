#include "LibraryExamination.h"

#include "Environment.h"

#include <ZemvoInternal/LocalLibraryLayout.h>
#include <ZemvoInternal/SqliteUri.h>
#include <ZemvoInternal/WideText.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>
#include <ZemvoLocalDbService/private/ComponentLookup_p.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

#include <algorithm>

namespace zemvo::localdb {

namespace layout = qorv::LocalLibraryLayout;

QString JournalPath(const QString& databasePath)
{
    return databasePath + QStringLiteral("-journal");
}
QString WalPath(const QString& databasePath)
{
    return databasePath + QStringLiteral("-wal");
}
QString ShmPath(const QString& databasePath)
{
    return databasePath + QStringLiteral("-shm");
}
QString FileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

bool IsNonEmptyRegularFile(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && file.size() > 0;
}

namespace {

// Bytes 18 and 19 of an SQLite file hold its write and read versions: 2 in WAL mode, 1 in
// rollback-journal mode. Only called on a regular file, which cannot block the read.
QString JournalModeOfHeader(const QString& databasePath)
{
    QFile file(databasePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3"))) {
        return QString();
    }
    if (header.at(18) == 2 && header.at(19) == 2) {
        return QStringLiteral("WAL");
    }
    if (header.at(18) == 1 && header.at(19) == 1) {
        return QStringLiteral("rollback");
    }
    return QString();
}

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

std::int64_t CountOf(const QSqlDatabase& database, const QString& expression, QString& error)
{
    QSqlQuery query(database);
    if (!query.exec(
            QStringLiteral("SELECT COUNT(%1) FROM %2").arg(expression, layout::ComponentTable()))
        || !query.next()) {
        error = query.lastError().text();
        return -1;
    }
    return query.value(0).toLongLong();
}

// SQLite's answers written for people, not for programs: the steps of EXPLAIN QUERY PLAN, whose
// format SQLite warns may change from one release to the next, and the findings of PRAGMA
// quick_check, of which it promises only the single row "ok" for a sound file. So the check
// reads such text here alone, shows it as SQLite wrote it, and takes from it no more than that
// "ok", a step's "SEARCH" with "INDEX" and a sort's "TEMP B-TREE". A release that words them
// otherwise makes check say less, and never changes what a lookup does.
struct SqliteText
{
    bool ran = false;
    QStringList lines; ///< the column's text of each row
    QString error; ///< why the statement failed, before its first row or after some
};

SqliteText ReadSqliteText(const QSqlDatabase& database, const QString& statement, int column,
                          const QVariantList& boundValues = {})
{
    SqliteText text;
    QSqlQuery query(database);
    if (!query.prepare(statement)) {
        text.error = query.lastError().text();
        return text;
    }
    for (const QVariant& value : boundValues) {
        query.addBindValue(value);
    }
    text.ran = query.exec();
    while (text.ran && query.next()) {
        text.lines << query.value(column).toString();
    }
    if (query.lastError().isValid()) {
        text.error = query.lastError().text();
    }
    return text;
}

// "ok", or the first of SQLite's findings; the error when the check itself fails.
void QuickCheck(const QSqlDatabase& database, LibraryFindings& findings)
{
    const SqliteText answer = ReadSqliteText(database, QStringLiteral("PRAGMA quick_check(3)"), 0);
    findings.intact
        = answer.error.isEmpty() && answer.lines == QStringList { QStringLiteral("ok") };
    if (!answer.ran) {
        findings.integrity = answer.error;
        return;
    }
    QStringList lines = answer.lines;
    if (!answer.error.isEmpty()) {
        lines << answer.error;
    }
    // One line: SQLite heads its findings with "*** in database main ***" and a line each.
    findings.integrity
        = lines.isEmpty() ? QStringLiteral("no answer") : lines.join(QStringLiteral("; "));
    findings.integrity.remove(QStringLiteral("*** in database main ***\n"));
    findings.integrity.replace(QLatin1Char('\n'), QStringLiteral("; "));
}

QStringList ExplainLookup(const QSqlDatabase& database)
{
    return ReadSqliteText(database,
                          QStringLiteral("EXPLAIN QUERY PLAN ") + layout::NewestRowQuery(), 3,
                          { QString() })
        .lines;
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

QString FirstValue(const QSqlDatabase& database, const QString& sql)
{
    QSqlQuery query(database);
    return query.exec(sql) && query.next() ? query.value(0).toString() : QString();
}

// The service's lookup of the id, on the check's connection.
qorv::LookupOutcome LookUpOn(const QSqlDatabase& database, const QString& componentId)
{
    return qorv::ComponentLookup::LookUpNewestOn(database, componentId.toStdWString());
}

// Ids stored as numbers: a column without type affinity keeps 7 as an integer, and the text
// '7' a lookup binds is not equal to it; a column declared INTEGER converts the text first.
void ExamineIds(const QSqlDatabase& database, LibraryFindings& findings)
{
    const QString numeric
        = QStringLiteral("typeof(%1) IN ('integer', 'real')").arg(layout::IdColumn());
    QSqlQuery count(database);
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                        .arg(layout::ComponentTable(), numeric))
        || !count.next()) {
        return;
    }
    findings.numericIdCount = count.value(0).toLongLong();
    if (findings.numericIdCount > 0) {
        findings.numericId
            = FirstValue(database,
                         QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1")
                             .arg(layout::IdColumn(), layout::ComponentTable(), numeric));
        findings.numericIdFound = LookUpOn(database, findings.numericId).component != nullptr;
    }
}

// Whether the first read succeeds; opening is lazy in SQLite, so only a read shows whether
// the file is a database it can read.
bool Probe(const QSqlDatabase& database, LibraryFindings& findings)
{
    QSqlQuery probe(database);
    if (!probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))) {
        findings.databaseError = probe.lastError().text();
        findings.databaseErrorCode = qorv::LookupOutcome::PrimaryResultCode(probe.lastError());
        return false;
    }
    return true;
}

void ExamineContent(const QSqlDatabase& database, LibraryFindings& findings, Reading reading)
{
    findings.databaseOpens = true;
    findings.databaseError.clear();
    QuickCheck(database, findings);

    const QStringList columnNames = ReadColumnNames(database);
    findings.tableExists = !columnNames.isEmpty();
    for (LibraryFindings::Column& column : findings.columns) {
        column.exists = columnNames.contains(column.name, Qt::CaseInsensitive);
    }
    if (!findings.tableExists || reading == Reading::Readability) {
        return;
    }
    QString countError;
    findings.rowCount = CountOf(database, QStringLiteral("*"), countError);
    findings.distinctIdCount
        = CountOf(database, QStringLiteral("DISTINCT ") + layout::IdColumn(), countError);
    if (findings.rowCount < 0 && findings.intact) {
        findings.integrity = countError;
        findings.intact = false;
    }
    // Whatever the columns show, the lookup itself decides whether lookups work; of the first
    // row's id, so that it reads a row as every lookup that finds one does.
    const qorv::LookupOutcome lookup
        = LookUpOn(database,
                   FirstValue(database,
                              QStringLiteral("SELECT %1 FROM %2 LIMIT 1")
                                  .arg(layout::IdColumn(), layout::ComponentTable())));
    // SQLite plans the query from the schema alone: a plan also where the lookup then fails on
    // what the table's pages hold.
    findings.queryPlan = ExplainLookup(database);
    findings.indexed = IsServedByIndex(findings.queryPlan);
    findings.lookupPrepared = lookup.cause != qorv::LookupCause::QueryNotPrepared;
    findings.lookupErrorCode = lookup.ResultCode();
    findings.lookupRuns = lookup.cause != qorv::LookupCause::QueryNotPrepared
        && lookup.cause != qorv::LookupCause::QueryFailed
        && lookup.cause != qorv::LookupCause::LookupFailed;
    if (!findings.lookupRuns) {
        findings.lookupError = lookup.error.isValid() ? lookup.error.text() : lookup.exceptionText;
        return;
    }
    ExamineIds(database, findings);
}

// One connection of the check's own, removed again however the reading ends.
class CheckConnection
{
public:
    CheckConnection(const QString& databaseName, const QString& options)
        : m_name(QStringLiteral("zemvo-localdb-check-")
                 + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(layout::DriverName(), m_name);
        database.setDatabaseName(databaseName);
        database.setConnectOptions(options);
        m_opened = database.open();
        if (!m_opened) {
            m_openError = database.lastError().text();
        }
    }
    ~CheckConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    CheckConnection(const CheckConnection&) = delete;
    CheckConnection& operator=(const CheckConnection&) = delete;

    QSqlDatabase Database() const { return QSqlDatabase::database(m_name, false); }
    bool Opened() const { return m_opened; }
    const QString& OpenError() const { return m_openError; }

private:
    QString m_name;
    bool m_opened = false;
    QString m_openError;
};

// Reads the database through the connection and records what it finds; false, with the error
// recorded, when it does not open.
bool ReadThrough(const CheckConnection& connection, LibraryFindings& findings, Reading reading)
{
    if (!connection.Opened()) {
        findings.databaseError = connection.OpenError();
        return false;
    }
    if (!Probe(connection.Database(), findings)) {
        return false;
    }
    ExamineContent(connection.Database(), findings, reading);
    return true;
}

// Copies the database with the side files SQLite must see into a temporary folder, and reads
// it there read-write: SQLite rolls back or checkpoints in the copy, never in the library.
void ReadCopy(LibraryFindings& findings, Reading reading, const QStringList& sideFiles,
              const QString& why)
{
    const QTemporaryDir copyFolder;
    if (!copyFolder.isValid()) {
        findings.databaseError = QStringLiteral("no temporary folder for a copy of the database");
        return;
    }
    const QString copy = copyFolder.filePath(FileName(findings.databasePath));
    bool copied = QFile::copy(findings.databasePath, copy);
    for (const QString& sideFile : sideFiles) {
        copied = copied && QFile::copy(sideFile, copyFolder.filePath(FileName(sideFile)));
    }
    if (!copied) {
        findings.databaseError
            = QStringLiteral("cannot copy the database to %1 to read it").arg(copyFolder.path());
        return;
    }
    findings.readThrough
        = QStringLiteral("a copy in a temporary folder, deleted afterwards (%1)").arg(why);
    CheckConnection connection(copy, QString());
    ReadThrough(connection, findings, reading);
}

} // namespace

void ExamineDatabase(LibraryFindings& findings, Reading reading)
{
    const QString journal = JournalPath(findings.databasePath);
    const QString wal = WalPath(findings.databasePath);
    if (findings.journalMode == QLatin1String("WAL")) {
        if (findings.walFilePresent) {
            ReadCopy(findings, reading, { wal },
                     QStringLiteral("reading in place could change %1 and %2")
                         .arg(FileName(wal), FileName(ShmPath(findings.databasePath))));
            return;
        }
        // Immutable: SQLite takes no locks and creates no -wal or -shm. Without a -wal file
        // the database file holds every commit.
        findings.readThrough = QStringLiteral("read-only and immutable, in place");
        CheckConnection connection(
            qorv::SqliteUri::FromPath(findings.databasePath, QStringLiteral("immutable=1")),
            QStringLiteral("QSQLITE_OPEN_READONLY;") + qorv::SqliteUri::UriConnectOption());
        ReadThrough(connection, findings, reading);
        return;
    }

    findings.readThrough = QStringLiteral("read-only, in place");
    {
        const CheckConnection connection(findings.databasePath,
                                         QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (ReadThrough(connection, findings, reading)) {
            return;
        }
    }
    // SQLITE_READONLY on a read-only connection, with a journal beside the file: SQLite wanted
    // to roll back a transaction that a writer left unfinished.
    if (findings.databaseErrorCode == qorv::SqliteResultCode::ReadOnly
        && IsNonEmptyRegularFile(journal)) {
        findings.hotJournal = true;
        ReadCopy(findings, reading, { journal },
                 QStringLiteral("where SQLite rolled the journal back, as the next lookup will"));
    }
}

LibraryFindings ExamineFiles(const Environment& environment, const std::wstring& libraryKey)
{
    LibraryFindings findings;
    findings.databasePath = layout::ComposeLocalPath(environment.appDataFolder, libraryKey,
                                                     layout::DatabaseRelativePath());
    findings.timeStampPath = layout::ComposeLocalPath(environment.appDataFolder, libraryKey,
                                                      layout::TimeStampRelativePath());
    const QFileInfo database(findings.databasePath);
    findings.databaseExists = database.exists();
    findings.databaseIsRegularFile = database.isFile();
    findings.timeStampExists = QFileInfo::exists(findings.timeStampPath);
    findings.folderWritable = QFileInfo(database.path()).isWritable();
    findings.databaseWritable = database.isWritable();
    for (const QString& name : { layout::IdColumn(), layout::VersionColumn(), layout::NameColumn(),
                                 layout::PublicCompIdColumn(), layout::CategoryCodeColumn() }) {
        findings.columns.push_back(LibraryFindings::Column { name, false });
    }
    if (findings.databaseIsRegularFile) {
        findings.journalMode = JournalModeOfHeader(findings.databasePath);
        findings.walFilePresent = IsNonEmptyRegularFile(WalPath(findings.databasePath));
        findings.shmFilePresent = QFileInfo(ShmPath(findings.databasePath)).isFile();
    }
    return findings;
}

void ExamineTimeStamp(const std::wstring& libraryKey, LibraryFindings& findings)
{
    // The service reads only a regular file: a FIFO in its place cannot block the check.
    std::wstring message;
    findings.timeStamp
        = qorv::ZemvoLocalDbService::Get()->GetLastSyncTimeStamp(libraryKey, message);
    findings.timeStampError = qorv::WideText::FromWide(message);
}

} // namespace zemvo::localdb
