#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace qorv {
struct LookupOutcome;
}

namespace zemvo::localdb {

struct Environment;

// check, in three parts: LibraryExamination reads the files and the database, LibraryJudgement
// says what the findings mean and what to do, FindingsReport prints them as text and JSON.

/// From this many rows on a lookup without an index on (Id, Version) costs a host: it reads
/// every row, so several times an indexed lookup (the benchmark's figures for each size:
/// docs/performance.md). Below it, check notes the missing index.
constexpr std::int64_t kUnindexedRowsProblem = 10000;

/// Something wrong with a library, and what to do about it.
struct Problem
{
    QString what;
    QString fix;
    /// Lookups cannot be relied on: they find nothing or read a damaged file.
    bool unusable = false;
};

/// What the check of one key's local library found.
struct LibraryFindings
{
    struct Column
    {
        QString name;
        bool exists = false;
    };

    QString databasePath;
    QString timeStampPath;
    QString journalMode; ///< "rollback" or "WAL" from the file's header; empty when unknown
    QString readThrough; ///< how the check read the database without changing it
    QString databaseError; ///< why it does not open, when it does not
    int databaseErrorCode = 0; ///< SQLite's primary result code of that failure
    QString integrity; ///< PRAGMA quick_check: "ok" or its first findings
    bool intact = false; ///< quick_check found nothing wrong
    std::vector<Column> columns; ///< the five the service reads, in its order
    std::int64_t rowCount = -1; ///< -1 when the table cannot be counted
    std::int64_t distinctIdCount = -1;
    QString lookupError; ///< why the lookup's own query fails on the database, when it does
    bool lookupPrepared = false; ///< the query prepares, whether or not it then runs
    int lookupErrorCode = 0; ///< SQLite's primary result code of its failure
    std::int64_t numericIdCount = -1; ///< rows whose Id is stored as a number, not as text
    QString numericId; ///< one of those ids, as a lookup would ask for it
    QStringList queryPlan; ///< EXPLAIN QUERY PLAN of the service's lookup; empty without one
    QString suggestedIndex; ///< the index to add when the lookup is not served by one
    std::int64_t timeStamp = -1;
    QString timeStampError;

    std::vector<Problem> problems; ///< the most serious first
    QStringList notes; ///< what is worth knowing but not wrong

    bool databaseExists = false;
    bool databaseIsRegularFile = false;
    bool timeStampExists = false;
    bool hotJournal = false; ///< a rollback journal left by a writer that stopped mid-transaction
    bool walFilePresent = false;
    bool shmFilePresent = false;
    bool folderWritable = false;
    bool databaseWritable = false;
    bool databaseOpens = false;
    bool tableExists = false;
    bool lookupRuns = false; ///< the lookup's query prepares and runs
    bool numericIdFound = false; ///< the lookup of numericId finds its row
    bool indexed = false; ///< the query plan shows an index serving the lookup

    /// Whether the check found out if an index serves the lookup: SQLite gave a query plan.
    bool IndexKnown() const { return !queryPlan.isEmpty(); }
    /// Lookups can find rows: no problem makes every lookup fail.
    bool Usable() const;
    /// Nothing wrong: exit status 0.
    bool Healthy() const { return problems.empty(); }
    /// One line that agrees with the exit status and says why.
    QString Verdict() const;
};

/// Examines the key's library without touching the service's connection and without changing
/// a file, and judges what it finds. Reads the time stamp through the service.
LibraryFindings CheckLibrary(const Environment& environment, const std::wstring& libraryKey);

/// What LookupFix read for its advice, and the advice.
struct LookupAdvice
{
    LibraryFindings findings; ///< of the files; of the database too where it examined it
    QString fix;
};

/// LookupFix with what it read: a lookup that found the database locked leaves it unread, as
/// each read would wait on the lock again.
LookupAdvice AdviseOnFailedLookup(const Environment& environment, const std::wstring& libraryKey,
                                  const qorv::LookupOutcome& outcome);

/// What to do about a lookup of the key that found nothing: the service's advice for its cause,
/// or check's fix of a problem its files show, or of one the database has that comes first;
/// empty when nothing is known to do (the library holds no row with that id). Looks at the
/// library's files; reads of the database, only when the query failed on what the file holds,
/// no more than whether it opens, is intact and has its table.
QString LookupFix(const Environment& environment, const std::wstring& libraryKey,
                  const qorv::LookupOutcome& outcome);

} // namespace zemvo::localdb
