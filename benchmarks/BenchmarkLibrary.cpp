/*
 * Builds the SQLite product libraries that lookups are timed on, and names the components to look
 * up in them. MakeLibrary derives the key and all paths from the size and the index choice,
 * returns at once if the database file is there, and otherwise fills a new file and writes a time
 * stamp next to it. Table, column and path names come from the service's own layout, so its query
 * fits these files. ComponentId and ComponentIdUtf8 compute ids without opening the database,
 * which works only while IdText and the INSERT spell them alike.
 */
#include "BenchmarkLibrary.h"

#include <ZemvoInternal/LocalLibraryLayout.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace zemvo::bench {

namespace {

constexpr int kVersionsPerComponent = 3;

QString IdText(long long component)
{
    // Padded to seven digits, 42 gives "comp-0000042", the same as substr('000000' || 42, -7) in
    // the INSERT. The two agree up to 9999999; beyond that the SQL cuts leading digits and this
    // does not.
    return QStringLiteral("comp-%1").arg(component, 7, 10, QLatin1Char('0'));
}

void Execute(sqlite3* database, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(database, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before sqlite3_free releases SQLite's buffer, since the exception outlives it.
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(std::string(sql) + ": " + message);
    }
}

namespace layout = qorv::LocalLibraryLayout;

QByteArray Sql(const QString& text)
{
    return text.toUtf8();
}

// The INSERT names no columns, so its SELECT must keep the order of CREATE TABLE. Components run
// from 0 to components - 1 and versions from 1 to kVersionsPerComponent. The space in "% 20" keeps
// QString::arg from taking the modulo for a place marker.
void FillDatabase(const QString& path, int components, bool indexed)
{
    sqlite3* database = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &database) != SQLITE_OK) {
        throw std::runtime_error("cannot create " + path.toStdString());
    }
    // Only the finished file counts; how safely it is written does not.
    Execute(database, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;");
    const QString table = layout::ComponentTable();
    Execute(database,
            Sql(QStringLiteral("CREATE TABLE %1 (%2 TEXT NOT NULL, %3 INTEGER NOT NULL,"
                               " %4 TEXT, %5 TEXT, %6 TEXT)")
                    .arg(table, layout::IdColumn(), layout::VersionColumn(), layout::NameColumn(),
                         layout::PublicCompIdColumn(), layout::CategoryCodeColumn()))
                .constData());
    // Versions in rounds, so that the rows of one component lie far apart in the table.
    Execute(database,
            Sql(QStringLiteral(
                    "WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n < %2),"
                    " v(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM v WHERE n < %3)"
                    " INSERT INTO %1 SELECT 'comp-' || substr('000000' || c.n, -7), v.n,"
                    " 'Component ' || c.n || ', version ' || v.n, 'PC-' || c.n,"
                    " 'CAT' || (c.n % 20) FROM v, c ORDER BY v.n, c.n")
                    .arg(table)
                    .arg(components - 1)
                    .arg(kVersionsPerComponent))
                .constData());
    // With Id first and Version second, the newest row of an id can be read from the index without
    // scanning or sorting the table.
    if (indexed) {
        // The index a host creates.
        Execute(database,
                Sql(QStringLiteral("CREATE INDEX %1_%2_%3 ON %1 (%2, %3)")
                        .arg(table, layout::IdColumn(), layout::VersionColumn()))
                    .constData());
    }
    Execute(database, "PRAGMA journal_mode = DELETE");
    sqlite3_close(database);
}

} // namespace

std::wstring BenchmarkLibrary::ComponentId(long long i) const
{
    return QString::fromUtf8(ComponentIdUtf8(i)).toStdWString();
}

// The multiplier is a prime above the int range, so it shares no factor with a positive component
// count and no id repeats within a cycle. With 1000 components, i = 0, 1, 2 gives 0, 761, 522. A
// count of 0 would divide by zero.
QByteArray BenchmarkLibrary::ComponentIdUtf8(long long i) const
{
    // A multiplicative walk: every id once per cycle, neighbours far apart.
    const long long component = (i * 2654435761LL) % components;
    return IdText(component).toUtf8();
}

BenchmarkLibrary MakeLibrary(const QString& appDataFolder, int components, bool indexed)
{
    BenchmarkLibrary library;
    library.components = components;
    library.indexed = indexed;
    const QString key = QStringLiteral("n%1-%2")
                            .arg(components)
                            .arg(indexed ? QStringLiteral("indexed") : QStringLiteral("plain"));
    library.key = key.toStdWString();
    library.appDataFolder = appDataFolder;
    library.fileSystemFolder = QFile::encodeName(appDataFolder).toStdString();
    library.fileSystemKey = QFile::encodeName(key).toStdString();
    library.databasePath
        = layout::ComposeLocalPath(appDataFolder, library.key, layout::DatabaseRelativePath());
    library.timeStampPath
        = layout::ComposeLocalPath(appDataFolder, library.key, layout::TimeStampRelativePath());
    // Only existence is checked. The key tells size and index apart, but after a change to the
    // schema or the version count, old files are still reused until deleted.
    if (QFileInfo::exists(library.databasePath)) {
        return library;
    }

    QDir().mkpath(QFileInfo(library.databasePath).absolutePath());
    QDir().mkpath(QFileInfo(library.timeStampPath).absolutePath());
    // Made under a temporary name: a run that stops half-way leaves no half library.
    const QString partial = library.databasePath + QStringLiteral(".partial");
    // A leftover from a stopped run would already hold the table, and CREATE TABLE would fail on
    // it.
    QFile::remove(partial);
    FillDatabase(partial, components, indexed);
    QFile::rename(partial, library.databasePath);
    QFile timeStamp(library.timeStampPath);
    if (!timeStamp.open(QIODevice::WriteOnly) || timeStamp.write("1671234567890\r\n") < 0) {
        throw std::runtime_error("cannot write " + library.timeStampPath.toStdString());
    }
    return library;
}

} // namespace zemvo::bench
