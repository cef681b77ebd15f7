#include "LibraryCheck.h"

#include "Environment.h"

#include <ZemvoInternal/LocalLibraryLayout.h>
#include <ZemvoInternal/WideText.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>
#include <ZemvoLocalDbService/private/ComponentLookup_p.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <algorithm>

namespace zemvo::localdb {

namespace layout = qorv::LocalLibraryLayout;

namespace {

// SQLite's primary result codes that the check and the lookup's advice tell apart.
constexpr int kSqliteError = 1;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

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

bool IsNonEmptyRegularFile(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && file.size() > 0;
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

// "ok", or the first of SQLite's findings; the error when the check itself fails.
QString QuickCheck(const QSqlDatabase& database)
{
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("PRAGMA quick_check(3)"))) {
        return query.lastError().text();
    }
    QStringList lines;
    while (query.next()) {
        lines << query.value(0).toString();
    }
    if (query.lastError().isValid()) {
        lines << query.lastError().text();
    }
    // One line: SQLite heads its findings with "*** in database main ***" and a line each.
    QString text = lines.isEmpty() ? QStringLiteral("no answer") : lines.join(QStringLiteral("; "));
    text.remove(QStringLiteral("*** in database main ***\n"));
    return text.replace(QLatin1Char('\n'), QStringLiteral("; "));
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

struct LookupRun
{
    bool ran = false;
    bool found = false;
    QString error;
};

// The service's lookup itself, with the id bound as the service binds it: as text.
LookupRun RunLookup(const QSqlDatabase& database, const QString& componentId)
{
    LookupRun run;
    QSqlQuery query(database);
    if (!query.prepare(layout::NewestRowQuery())) {
        run.error = query.lastError().text();
        return run;
    }
    query.addBindValue(componentId);
    if (!query.exec()) {
        run.error = query.lastError().text();
        return run;
    }
    run.found = query.next();
    run.error = query.lastError().isValid() ? query.lastError().text() : QString();
    run.ran = run.error.isEmpty();
    return run;
}

QString FirstValue(const QSqlDatabase& database, const QString& sql)
{
    QSqlQuery query(database);
    return query.exec(sql) && query.next() ? query.value(0).toString() : QString();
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
        findings.numericIdFound = RunLookup(database, findings.numericId).found;
    }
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

// Whether the first read succeeds; opening is lazy in SQLite, so only a read shows whether
// the file is a database it can read.
bool Probe(const QSqlDatabase& database, LibraryFindings& findings)
{
    QSqlQuery probe(database);
    if (!probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))) {
        findings.databaseError = probe.lastError().text();
        findings.databaseErrorCode = qorv::ComponentLookup::PrimaryResultCode(probe.lastError());
        return false;
    }
    return true;
}

void ExamineContent(const QSqlDatabase& database, LibraryFindings& findings)
{
    findings.databaseOpens = true;
    findings.databaseError.clear();
    findings.integrity = QuickCheck(database);

    const QStringList columnNames = ReadColumnNames(database);
    findings.tableExists = !columnNames.isEmpty();
    for (LibraryFindings::Column& column : findings.columns) {
        column.exists = columnNames.contains(column.name, Qt::CaseInsensitive);
    }
    if (!findings.tableExists) {
        return;
    }
    QString countError;
    findings.rowCount = CountOf(database, QStringLiteral("*"), countError);
    findings.distinctIdCount
        = CountOf(database, QStringLiteral("DISTINCT ") + layout::IdColumn(), countError);
    if (findings.rowCount < 0 && findings.integrity == QLatin1String("ok")) {
        findings.integrity = countError;
    }
    // Whatever the columns show, the query itself decides whether lookups work.
    const LookupRun lookup
        = RunLookup(database,
                    FirstValue(database,
                               QStringLiteral("SELECT %1 FROM %2 LIMIT 1")
                                   .arg(layout::IdColumn(), layout::ComponentTable())));
    findings.lookupRuns = lookup.ran;
    findings.lookupError = lookup.error;
    if (!findings.lookupRuns) {
        return;
    }
    ExamineIds(database, findings);
    findings.queryPlan = ExplainLookup(database);
    findings.indexed = IsServedByIndex(findings.queryPlan);
}

// One connection of the check's own, removed again however the reading ends.
class CheckConnection
{
public:
    CheckConnection(const QString& databaseName, const QString& options)
        : m_name(QStringLiteral("zemvo-localdb-check-")
                 + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(DriverName(), m_name);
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
bool ReadThrough(const CheckConnection& connection, LibraryFindings& findings)
{
    if (!connection.Opened()) {
        findings.databaseError = connection.OpenError();
        return false;
    }
    if (!Probe(connection.Database(), findings)) {
        return false;
    }
    ExamineContent(connection.Database(), findings);
    return true;
}

// Copies the database with the side files SQLite must see into a temporary folder, and reads
// it there read-write: SQLite rolls back or checkpoints in the copy, never in the library.
void ReadCopy(LibraryFindings& findings, const QStringList& sideFiles, const QString& why)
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
    ReadThrough(connection, findings);
}

// Reads the database so that no file of the library changes and nothing is created beside it.
void ReadDatabase(LibraryFindings& findings)
{
    const QString journal = JournalPath(findings.databasePath);
    const QString wal = WalPath(findings.databasePath);
    if (findings.journalMode == QLatin1String("WAL")) {
        if (findings.walFilePresent) {
            ReadCopy(findings, { wal },
                     QStringLiteral("reading in place could change %1 and %2")
                         .arg(FileName(wal), FileName(ShmPath(findings.databasePath))));
            return;
        }
        // Immutable: SQLite takes no locks and creates no -wal or -shm. Without a -wal file
        // the database file holds every commit.
        findings.readThrough = QStringLiteral("read-only and immutable, in place");
        CheckConnection connection(
            QUrl::fromLocalFile(findings.databasePath).toString(QUrl::FullyEncoded)
                + QStringLiteral("?immutable=1"),
            QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        ReadThrough(connection, findings);
        return;
    }

    findings.readThrough = QStringLiteral("read-only, in place");
    {
        const CheckConnection connection(findings.databasePath,
                                         QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (ReadThrough(connection, findings)) {
            return;
        }
    }
    // SQLITE_READONLY on a read-only connection, with a journal beside the file: SQLite wanted
    // to roll back a transaction that a writer left unfinished.
    if (findings.databaseErrorCode == kSqliteReadOnly && IsNonEmptyRegularFile(journal)) {
        findings.hotJournal = true;
        ReadCopy(findings, { journal },
                 QStringLiteral("where SQLite rolled the journal back, as the next lookup will"));
    }
}

// What to do, one text for each cause: check's problems and a lookup's reason share them.
namespace Fix {

QString MissingDatabase(const Environment& environment)
{
    return QStringLiteral("sync the library; if it lies elsewhere, check the key and the "
                          "application-data folder (%1, from %2)")
        .arg(environment.appDataFolder, environment.appDataSource);
}

QString NotARegularFile()
{
    return QStringLiteral("remove it and sync the library again");
}

QString HotJournal(const QString& folder)
{
    return QStringLiteral("make %1 and the database writable for the host's user: the next "
                          "lookup then rolls the journal back to the last committed state")
        .arg(folder);
}

QString WalFolder(const QString& folder)
{
    return QStringLiteral("make %1 writable for the host's user, or have the writer switch the "
                          "library to rollback-journal mode (PRAGMA journal_mode=DELETE) before "
                          "it goes on read-only media")
        .arg(folder);
}

QString Lock(const QString& databasePath)
{
    return QStringLiteral("let the writer finish, or end the process that holds %1 open")
        .arg(FileName(databasePath));
}

QString Replace(const QString& databasePath)
{
    return QStringLiteral("replace %1 with a good copy: sync the library again").arg(databasePath);
}

QString NoTable()
{
    return QStringLiteral("sync the library again; the file may be another program's");
}

QString Writer()
{
    return QStringLiteral("sync the library again with a writer that stores table %1 with the "
                          "columns %2, %3, %4, %5 and %6")
        .arg(layout::ComponentTable(), layout::IdColumn(), layout::VersionColumn(),
             layout::NameColumn(), layout::PublicCompIdColumn(), layout::CategoryCodeColumn());
}

QString TextIds()
{
    return QStringLiteral("declare the column as %1 TEXT, so that SQLite stores every id as "
                          "text, or have the writer bind the ids as text; then sync the library "
                          "again")
        .arg(layout::IdColumn());
}

} // namespace Fix

void AddProblem(LibraryFindings& findings, const QString& what, const QString& fix, bool unusable)
{
    findings.problems.push_back(Problem { what, fix, unusable });
}

void JudgeFiles(const Environment& environment, LibraryFindings& findings)
{
    const QString folder = QFileInfo(findings.databasePath).path();
    if (!findings.databaseExists) {
        AddProblem(findings,
                   QStringLiteral("the library has no database: %1 does not exist")
                       .arg(findings.databasePath),
                   Fix::MissingDatabase(environment), true);
        return;
    }
    if (!findings.databaseIsRegularFile) {
        AddProblem(findings,
                   QStringLiteral("%1 is not a regular file (a folder, FIFO or device): SQLite "
                                  "cannot read it as a database")
                       .arg(findings.databasePath),
                   Fix::NotARegularFile(), true);
        return;
    }
    const bool canWrite = findings.folderWritable && findings.databaseWritable;
    if (findings.hotJournal && !canWrite) {
        AddProblem(findings,
                   QStringLiteral("a writer stopped in the middle of a transaction and left %1; "
                                  "SQLite cannot roll it back because %2 is not writable, so "
                                  "every lookup finds nothing")
                       .arg(FileName(JournalPath(findings.databasePath)),
                            findings.folderWritable ? findings.databasePath : folder),
                   Fix::HotJournal(folder), true);
    } else if (findings.hotJournal) {
        findings.notes << QStringLiteral(
            "a writer stopped in the middle of a transaction; the next lookup will roll it back "
            "to the last committed state (shown here, read from a copy)");
    }
    if (findings.journalMode == QLatin1String("WAL")) {
        if (!findings.shmFilePresent && !findings.folderWritable) {
            AddProblem(findings,
                       QStringLiteral("a WAL library in a folder that is not writable: SQLite "
                                      "cannot create %1 there, so every lookup finds nothing")
                           .arg(FileName(ShmPath(findings.databasePath))),
                       Fix::WalFolder(folder), true);
        } else if (findings.walFilePresent && !findings.folderWritable) {
            findings.notes << QStringLiteral("%1 holds commits not yet in the database file: "
                                             "lookups see them; the folder is "
                                             "not writable, so SQLite leaves them there")
                                  .arg(FileName(WalPath(findings.databasePath)));
        } else if (findings.walFilePresent) {
            findings.notes
                << QStringLiteral(
                       "%1 holds commits not yet in the database file: lookups see them, and when "
                       "the "
                       "last connection closes SQLite writes them into %2 and deletes %1 and %3")
                       .arg(FileName(WalPath(findings.databasePath)),
                            FileName(findings.databasePath),
                            FileName(ShmPath(findings.databasePath)));
        } else {
            findings.notes << QStringLiteral("a WAL library: while a lookup reads it, SQLite "
                                             "creates %1 and %2 beside it and "
                                             "removes them again, so its folder must stay writable")
                                  .arg(FileName(WalPath(findings.databasePath)),
                                       FileName(ShmPath(findings.databasePath)));
        }
    }
}

void JudgeContent(LibraryFindings& findings)
{
    if (!findings.databaseOpens) {
        if (findings.databaseErrorCode == kSqliteBusy) {
            AddProblem(findings,
                       QStringLiteral("another process holds a lock on the database (%1): "
                                      "lookups wait for it as long as the driver's busy timeout "
                                      "and then find nothing")
                           .arg(findings.databaseError),
                       Fix::Lock(findings.databasePath), true);
        } else if (findings.problems.empty()) {
            AddProblem(findings,
                       QStringLiteral("the database does not open: %1").arg(findings.databaseError),
                       Fix::Replace(findings.databasePath), true);
        }
        return;
    }
    if (findings.integrity != QLatin1String("ok")) {
        AddProblem(findings,
                   QStringLiteral("the database is damaged (PRAGMA quick_check: %1)")
                       .arg(findings.integrity),
                   Fix::Replace(findings.databasePath), true);
    }
    if (!findings.tableExists) {
        AddProblem(findings,
                   QStringLiteral("the database has no table %1: every lookup finds nothing")
                       .arg(layout::ComponentTable()),
                   Fix::NoTable(), true);
        return;
    }
    if (!findings.lookupRuns) {
        AddProblem(findings,
                   QStringLiteral("every lookup fails on its query (%1): %2")
                       .arg(layout::NewestRowQuery(), findings.lookupError),
                   Fix::Writer(), true);
    }
    // The query needs Id and Version; without any other column a lookup gives it empty.
    QStringList missing;
    for (const auto& column : findings.columns) {
        if (!column.exists && column.name != layout::IdColumn()
            && column.name != layout::VersionColumn()) {
            missing << column.name;
        }
    }
    if (!missing.isEmpty()) {
        AddProblem(findings,
                   QStringLiteral("table %1 lacks %2: lookups give them empty")
                       .arg(layout::ComponentTable(), missing.join(QStringLiteral(", "))),
                   Fix::Writer(), false);
    }
    if (!findings.lookupRuns) {
        return;
    }
    if (findings.numericIdCount > 0 && !findings.numericIdFound) {
        AddProblem(findings,
                   QStringLiteral("%1 of %2 rows store their %3 as a number (%4, say), and "
                                  "lookups, which ask for the id as text, do not find them")
                       .arg(QString::number(findings.numericIdCount),
                            QString::number(findings.rowCount), layout::IdColumn(),
                            findings.numericId),
                   Fix::TextIds(), findings.numericIdCount == findings.rowCount);
    }
    if (!findings.indexed) {
        findings.suggestedIndex
            = QStringLiteral("CREATE INDEX %1_%2_%3 ON %1 (%2, %3);")
                  .arg(layout::ComponentTable(), layout::IdColumn(), layout::VersionColumn());
        const QString what
            = QStringLiteral("no index serves the lookup: each lookup reads all %1 rows")
                  .arg(findings.rowCount);
        const QString fix
            = QStringLiteral("add it where the library is written: ") + findings.suggestedIndex;
        if (findings.rowCount >= kUnindexedRowsProblem) {
            AddProblem(findings, what, fix, false);
        } else {
            findings.notes << QStringLiteral("%1, which costs little below %2; %3")
                                  .arg(what, QString::number(kUnindexedRowsProblem), fix);
        }
    }
}

void ReadTimeStamp(const std::wstring& libraryKey, LibraryFindings& findings)
{
    // The service reads only a regular file: a FIFO in its place cannot block the check.
    std::wstring message;
    findings.timeStamp
        = qorv::ZemvoLocalDbService::Get()->GetLastSyncTimeStamp(libraryKey, message);
    findings.timeStampError = qorv::WideText::FromWide(message);
    if (!findings.timeStampError.isEmpty()) {
        AddProblem(findings,
                   QStringLiteral("the time stamp does not read: ") + findings.timeStampError,
                   QStringLiteral("sync the library again; it writes %1")
                       .arg(FileName(findings.timeStampPath)),
                   false);
    }
}

// What the file system and the database's header say, without opening the database.
LibraryFindings FileFacts(const Environment& environment, const std::wstring& libraryKey)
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

// What to do about the driver's error of a lookup, by SQLite's result code; empty where the
// program knows nothing to do.
QString FixOfResultCode(const QString& databasePath, const qorv::LookupOutcome& outcome)
{
    switch (outcome.ResultCode()) {
    case kSqliteBusy:
        return Fix::Lock(databasePath);
    case kSqliteError:
        // The query names the table and its columns: one of them is not there.
        return outcome.cause == qorv::LookupCause::QueryNotPrepared ? Fix::Writer() : QString();
    case kSqliteCorrupt:
    case kSqliteNotADatabase:
        return Fix::Replace(databasePath);
    default:
        return QString();
    }
}

} // namespace

LibraryFindings CheckLibrary(const Environment& environment, const std::wstring& libraryKey)
{
    LibraryFindings findings = FileFacts(environment, libraryKey);
    if (!environment.driverAvailable) {
        AddProblem(findings, DriverMissingSummary(), DriverMissingFix(), true);
    }
    // Without a regular file there is nothing to open: opening would only create a missing
    // file or block on a FIFO.
    if (findings.databaseIsRegularFile && environment.driverAvailable) {
        ReadDatabase(findings);
    }
    JudgeFiles(environment, findings);
    if (environment.driverAvailable && findings.databaseIsRegularFile) {
        JudgeContent(findings);
    }
    ReadTimeStamp(libraryKey, findings);
    std::stable_partition(findings.problems.begin(), findings.problems.end(),
                          [](const Problem& problem) { return problem.unusable; });
    return findings;
}

QString LookupFix(const Environment& environment, const std::wstring& libraryKey,
                  const qorv::LookupOutcome& outcome)
{
    LibraryFindings findings = FileFacts(environment, libraryKey);
    // A journal the lookup could not roll back; check tells it from a finished one by reading.
    findings.hotJournal = IsNonEmptyRegularFile(JournalPath(findings.databasePath));
    JudgeFiles(environment, findings);
    const auto problem = std::find_if(findings.problems.begin(), findings.problems.end(),
                                      [](const Problem& found) { return found.unusable; });
    if (problem != findings.problems.end()) {
        return problem->fix;
    }
    QString fix = FixOfResultCode(findings.databasePath, outcome);
    if (fix.isEmpty() || outcome.ResultCode() == kSqliteBusy) {
        return fix;
    }
    // The query failed on what the file holds: only the whole examination tells which of its
    // problems comes first (a damaged file may also lack its table). That costs a check, but
    // only for a library no lookup can read.
    const LibraryFindings examined = CheckLibrary(environment, libraryKey);
    return examined.Usable() ? fix : examined.problems.front().fix;
}

bool LibraryFindings::Usable() const
{
    return std::none_of(problems.begin(), problems.end(),
                        [](const Problem& problem) { return problem.unusable; });
}

QString LibraryFindings::Verdict() const
{
    if (Healthy() && indexed) {
        return QStringLiteral("healthy: lookups and the time stamp work, and an index serves "
                              "the lookup");
    }
    if (Healthy()) {
        return QStringLiteral("healthy: lookups and the time stamp work; no index serves the "
                              "lookup, which a library this small does without");
    }
    if (!Usable()) {
        return QStringLiteral("not usable: ") + problems.front().what;
    }
    return QStringLiteral("usable, with %1 problem(s): %2")
        .arg(QString::number(problems.size()), problems.front().what);
}

} // namespace zemvo::localdb
