/*
 * Turns the facts gathered in LibraryFindings into problems, each with a fix and a flag for
 * whether it makes the library unusable, and into notes that need no action. JudgeLibrary runs the
 * steps in order: the driver, the files, the content if the database could be read at all, then
 * the time stamp. The steps share nothing but the findings, and they add to its problems and notes
 * without reading a file or the database again. So the examination must be complete before judging
 * starts, and Usable() and Verdict() mean something only after it.
 */
#include "LibraryJudgement.h"

#include "Environment.h"
#include "LibraryExamination.h"

#include <ZemvoInternal/LocalLibraryLayout.h>
#include <ZemvoInternal/LookupOutcome.h>
#include <ZemvoInternal/ServiceMessages.h>

#include <QFileInfo>

#include <algorithm>

namespace zemvo::localdb {

namespace layout = qorv::LocalLibraryLayout;

namespace {

namespace Messages = qorv::ServiceMessages;
using qorv::LookupCause;

// What to do, one text for each problem only check finds; of a problem a lookup meets too, the
// service's text (Messages::LookupFix), with what check knows more added.
namespace Fix {

QString MissingDatabase(const Environment& environment)
{
    // The database path was composed from the app data folder, so a wrong folder looks just like a
    // library that was never synced. Naming the folder and where its setting came from lets the
    // reader tell the two apart.
    return Messages::LookupFix(LookupCause::NoDatabaseFile, 0, QString())
        + QStringLiteral(" (%1, from %2)")
              .arg(environment.appDataFolder, environment.appDataSource);
}

QString NotARegularFile()
{
    return QStringLiteral("remove it and sync the library again");
}

QString HotJournal(const QString& folder)
{
    // Both must be writable because rolling back writes the old pages into the database file and
    // then deletes the journal from the folder.
    return QStringLiteral("make %1 and the database writable for the host's user: the next "
                          "lookup then rolls the journal back to the last committed state")
        .arg(folder);
}

QString WalFolder(const QString& folder)
{
    // Either remedy is enough: a writable folder lets SQLite create the -shm file, and a database
    // in rollback-journal mode needs none.
    return QStringLiteral("make %1 writable for the host's user, or have the writer switch the "
                          "library to rollback-journal mode (PRAGMA journal_mode=DELETE) before "
                          "it goes on read-only media")
        .arg(folder);
}

QString NoTable()
{
    return QStringLiteral("sync the library again; the file may be another program's");
}

QString TextIds()
{
    // TEXT affinity converts on storing: a writer that binds the number 7 gets '7' in the row,
    // which equals the text '7' that a lookup binds. Rows already stored as numbers stay so until
    // they are written again, hence the sync.
    return QStringLiteral("declare the column as %1 TEXT, so that SQLite stores every id as "
                          "text, or have the writer bind the ids as text; then sync the library "
                          "again")
        .arg(layout::IdColumn());
}

} // namespace Fix

// Appends in the order of finding; JudgeLibrary later moves the unusable ones to the front. Pass
// unusable as true when lookups cannot work, and false when they still work in part or more
// slowly.
void AddProblem(LibraryFindings& findings, const QString& what, const QString& fix, bool unusable)
{
    findings.problems.push_back(Problem { what, fix, unusable });
}

} // namespace

// Judges what must hold before a lookup's query matters: the database opens, is intact and has its
// table. Returns false when there is no table to judge further. Damage alone still returns true,
// so that the caller goes on to report what else is wrong. Problems from JudgeFiles must already
// be recorded, because an unopened database is judged in their light.
bool JudgeReadable(LibraryFindings& findings)
{
    if (!findings.databaseOpens) {
        // Tested first because a lock says nothing against the file: its fix is the one for a busy
        // database, not replacing it. It is recorded even when other problems are known.
        if (findings.databaseErrorCode == qorv::SqliteResultCode::Busy) {
            AddProblem(findings,
                       QStringLiteral("another process holds a lock on the database (%1): "
                                      "lookups wait for it as long as the driver's busy timeout "
                                      "and then find nothing")
                           .arg(findings.databaseError),
                       Messages::LookupFix(LookupCause::NotOpened, qorv::SqliteResultCode::Busy,
                                           findings.databasePath),
                       true);
        } else if (findings.problems.empty()) {
            // Reached only when nothing is recorded yet. A problem from JudgeFiles, such as a
            // journal that cannot be rolled back, already explains why the database does not open,
            // and a second entry would advise replacing a file that may be sound.
            AddProblem(findings,
                       QStringLiteral("the database does not open: %1").arg(findings.databaseError),
                       Messages::ReplaceFix(findings.databasePath), true);
        }
        return false;
    }
    // No return here: a damaged file can also lack the table, and then both problems are listed.
    if (!findings.intact) {
        AddProblem(findings,
                   QStringLiteral("the database is damaged (PRAGMA quick_check: %1)")
                       .arg(findings.integrity),
                   Messages::ReplaceFix(findings.databasePath), true);
    }
    if (!findings.tableExists) {
        AddProblem(findings,
                   QStringLiteral("the database has no table %1: every lookup finds nothing")
                       .arg(layout::ComponentTable()),
                   Fix::NoTable(), true);
        return false;
    }
    return true;
}

namespace {

// Judges the lookup itself, then the columns, the stored ids and the index. The last two are
// judged only if the lookup ran.
void JudgeContent(LibraryFindings& findings)
{
    if (!JudgeReadable(findings)) {
        return;
    }
    if (!findings.lookupRuns) {
        // lookupPrepared tells a query SQLite rejected, for example for a missing Id column, from
        // one that failed while running. An exception in the lookup counts as the latter. Where
        // the service has no text for the case, the advice falls back to the one about the table.
        const QString fix = Messages::LookupFix(
            findings.lookupPrepared ? LookupCause::QueryFailed : LookupCause::QueryNotPrepared,
            findings.lookupErrorCode, findings.databasePath);
        AddProblem(findings,
                   QStringLiteral("every lookup fails on its query (%1): %2")
                       .arg(layout::NewestRowQuery(), findings.lookupError),
                   fix.isEmpty() ? Messages::ComponentTableFix() : fix, true);
    }
    // The query needs Id and Version; without any other column a lookup gives it empty.
    QStringList missing;
    for (const auto& column : findings.columns) {
        // A missing Id or Version is left out here because it already shows as the failing query
        // above.
        if (!column.exists && column.name != layout::IdColumn()
            && column.name != layout::VersionColumn()) {
            missing << column.name;
        }
    }
    if (!missing.isEmpty()) {
        AddProblem(findings,
                   QStringLiteral("table %1 lacks %2: lookups give them empty")
                       .arg(layout::ComponentTable(), missing.join(QStringLiteral(", "))),
                   Messages::ComponentTableFix(), false);
    }
    // The examination stops at a failed lookup too and does not count numeric ids, so a zero count
    // would prove nothing here.
    if (!findings.lookupRuns) {
        return;
    }
    // Numeric storage alone is no problem: a sample id that the lookup finds shows that the column
    // converts the bound text. With 3 numeric ids in 10 rows the library stays usable for the
    // other 7; with 10 in 10 no lookup can succeed, and it is unusable.
    if (findings.numericIdCount > 0 && !findings.numericIdFound) {
        AddProblem(findings,
                   QStringLiteral("%1 of %2 rows store their %3 as a number (%4, say), and "
                                  "lookups, which ask for the id as text, do not find them")
                       .arg(QString::number(findings.numericIdCount),
                            QString::number(findings.rowCount), layout::IdColumn(),
                            findings.numericId),
                   Fix::TextIds(), findings.numericIdCount == findings.rowCount);
    }
    if (findings.IndexKnown() && !findings.indexed) {
        // The id comes first so that its rows can be searched, and the version second so that they
        // come out already ordered. Swapped, the index would not narrow the search to one id.
        findings.suggestedIndex
            = QStringLiteral("CREATE INDEX %1_%2_%3 ON %1 (%2, %3);")
                  .arg(layout::ComponentTable(), layout::IdColumn(), layout::VersionColumn());
        const QString rows = findings.rowCount == 1
            ? QStringLiteral("its one row")
            : QStringLiteral("all %1 rows").arg(findings.rowCount);
        const QString what
            = QStringLiteral("no index serves the lookup: each lookup reads ") + rows;
        const QString fix
            = QStringLiteral("add it where the library is written: ") + findings.suggestedIndex;
        // The same finding is a problem from kUnindexedRowsProblem rows up and a note below it.
        // Neither makes the library unusable, since a scan is slow but still finds the row.
        if (findings.rowCount >= kUnindexedRowsProblem) {
            AddProblem(findings, what, fix, false);
        } else {
            findings.notes << QStringLiteral("%1, which costs little below %2; %3")
                                  .arg(what, QString::number(kUnindexedRowsProblem), fix);
        }
    }
}

// Runs even when the database is missing or broken, and never makes the library unusable, because
// component lookups do not depend on the time stamp.
void JudgeTimeStamp(LibraryFindings& findings)
{
    if (!findings.timeStampError.isEmpty()) {
        AddProblem(findings,
                   QStringLiteral("the time stamp does not read: ") + findings.timeStampError,
                   QStringLiteral("sync the library again; it writes %1")
                       .arg(FileName(findings.timeStampPath)),
                   false);
    }
}

} // namespace

// Judges what the file system shows. hotJournal is set by ExamineDatabase, not by ExamineFiles, so
// both must have run before this.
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
    // Returns because ExamineFiles reads the journal mode and looks for side files only beside a
    // regular file; the checks below would judge defaults.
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
        // Names the folder if it is not writable, even when the database is not writable either;
        // the fix mentions both.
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
        // An existing -shm file can be used in a read-only folder, so only the two together, no
        // -shm and no way to create it, stop lookups.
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

void JudgeLibrary(const Environment& environment, LibraryFindings& findings)
{
    if (!environment.driverAvailable) {
        AddProblem(findings, DriverMissingSummary(), Messages::DriverFix(), true);
    }
    JudgeFiles(environment, findings);
    // Without the driver the database could not be read, and judging its content would blame the
    // file for that.
    if (environment.driverAvailable && findings.databaseIsRegularFile) {
        JudgeContent(findings);
    }
    JudgeTimeStamp(findings);
    // Verdict() quotes the first problem, so one that makes the library unusable must lead. If a
    // missing name column is recorded first and ids that are all numeric second, the ids move to
    // the front. The stable form keeps the order of finding within each group.
    std::stable_partition(findings.problems.begin(), findings.problems.end(),
                          [](const Problem& problem) { return problem.unusable; });
}

bool LibraryFindings::Usable() const
{
    // True for an empty list as well: a library without problems is usable.
    return std::none_of(problems.begin(), problems.end(),
                        [](const Problem& problem) { return problem.unusable; });
}

QString LibraryFindings::Verdict() const
{
    if (Healthy() && indexed) {
        return QStringLiteral("healthy: lookups and the time stamp work, and an index serves "
                              "the lookup");
    }
    if (Healthy() && !IndexKnown()) {
        return QStringLiteral("healthy: lookups and the time stamp work");
    }
    if (Healthy()) {
        return QStringLiteral("healthy: lookups and the time stamp work; no index serves the "
                              "lookup, which a library this small does without");
    }
    if (!Usable()) {
        // Usable() is false only if some problem is unusable, so the list is not empty here, and
        // after JudgeLibrary's partition its first entry is such a problem.
        return QStringLiteral("not usable: ") + problems.front().what;
    }
    return QStringLiteral("usable, with %1 problem(s): %2")
        .arg(QString::number(problems.size()), problems.front().what);
}

} // namespace zemvo::localdb
