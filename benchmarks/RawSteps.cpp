/*
 * Splits the SQLite lookup and the time stamp read into small functions that hand their results on
 * through the state object they are given. Opening fills the database handle, preparing fills the
 * statement, and binding, stepping and reading columns rely on both, so the order matters.
 * RawSameCalls and RawOneOpen chain the lookup steps directly, while RawReadTimeStamp walks its
 * own table. A failed check throws and skips the remaining steps, leaving open handles to the
 * destructors.
 */
#include "RawSteps.h"

#include <ZemvoInternal/LocalLibraryLayout.h>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace zemvo::bench {

namespace {

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// The 2 in the reserve is for the two slashes. Folder "/data", key "k" and relative path "a/b"
// need 5 + 1 + 3 + 2 = 11 characters and give "/data/k/a/b".
std::string LocalPath(const std::string& folder, const std::string& key,
                      const std::string& relativePath)
{
    std::string path;
    path.reserve(folder.size() + key.size() + relativePath.size() + 2);
    path.append(folder).append(1, '/').append(key).append(1, '/').append(relativePath);
    return path;
}

// Not the step RawOpen itself, so that each step's count in the profile is its own.
void OpenDatabase(RawLookup& lookup)
{
    // The flags of sqlite3_open: what a program of its own would pass.
    Check(sqlite3_open_v2(lookup.path.c_str(), &lookup.database,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
              == SQLITE_OK,
          "database does not open");
}

namespace layout = qorv::LocalLibraryLayout;

std::string FileName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

// Members are initialized in the order the struct declares them. Path comes after the three
// members it is built from, so it reads those and not the parameters already moved from.
RawLookup::RawLookup(std::string folder, std::string libraryKey)
    : appDataFolder(std::move(folder))
    , key(std::move(libraryKey))
    , relativePath(FileName(layout::DatabaseRelativePath()))
    , sql(layout::NewestRowQuery().toStdString())
    , path(LocalPath(appDataFolder, key, relativePath))
{ }

RawLookup::~RawLookup()
{
    // The statement goes first, since sqlite3_close refuses a connection that still has one. Both
    // calls accept null, so this also holds after a completed lookup.
    sqlite3_finalize(statement);
    sqlite3_close(database);
}

ZEMVO_BENCH_STEP void RawFindDatabase(RawLookup& lookup)
{
    lookup.path = LocalPath(lookup.appDataFolder, lookup.key, lookup.relativePath);
    Check(access(lookup.path.c_str(), F_OK) == 0, "no database");
}

void RawOpen(RawLookup& lookup)
{
    OpenDatabase(lookup);
}

ZEMVO_BENCH_STEP void RawCloseAndOpen(RawLookup& lookup)
{
    // No statement may be alive here: the close would fail with SQLITE_BUSY and the next line
    // would drop the only pointer to the connection.
    sqlite3_close(lookup.database);
    lookup.database = nullptr;
    OpenDatabase(lookup);
}

void RawPrepare(RawLookup& lookup)
{
    Check(sqlite3_prepare_v2(lookup.database, lookup.sql.c_str(), -1, &lookup.statement, nullptr)
              == SQLITE_OK,
          "lookup does not prepare");
}

// Needs a statement fresh from prepare or reset, as SQLite does not bind to one in mid-run.
// SQLITE_STATIC makes SQLite keep the pointer, so componentId must stay unchanged while the
// statement uses it.
void RawBindAndStep(RawLookup& lookup)
{
    sqlite3_bind_text(lookup.statement, 1, lookup.componentId.c_str(),
                      static_cast<int>(lookup.componentId.size()), SQLITE_STATIC);
    Check(sqlite3_step(lookup.statement) == SQLITE_ROW, "component not found");
}

// Valid only while the statement stands on a row, that is after RawBindAndStep and before the
// statement is stepped again, reset or finalized.
void RawReadColumns(RawLookup& lookup)
{
    lookup.row.id = ColumnText(lookup.statement, 0);
    lookup.row.version = sqlite3_column_int(lookup.statement, 1);
    lookup.row.name = ColumnText(lookup.statement, 2);
    lookup.row.publicCompId = ColumnText(lookup.statement, 3);
    lookup.row.categoryCode = ColumnText(lookup.statement, 4);
}

ZEMVO_BENCH_STEP void RawFinalize(RawLookup& lookup)
{
    sqlite3_finalize(lookup.statement);
    // Null tells the destructor that nothing is left to finalize.
    lookup.statement = nullptr;
}

ZEMVO_BENCH_STEP void RawClose(RawLookup& lookup)
{
    sqlite3_close(lookup.database);
    lookup.database = nullptr;
}

void RawSameCalls(RawLookup& lookup)
{
    RawOpen(lookup);
    RawCloseAndOpen(lookup);
    RawPrepare(lookup);
    RawBindAndStep(lookup);
    RawReadColumns(lookup);
    RawFinalize(lookup);
    RawClose(lookup);
}

void RawOneOpen(RawLookup& lookup)
{
    RawOpen(lookup);
    RawPrepare(lookup);
    RawBindAndStep(lookup);
    RawReadColumns(lookup);
    RawFinalize(lookup);
    RawClose(lookup);
}

// RunSteps skips a null function but still records a time for its index, so the two empty rows
// keep the later ones in line with the table they are compared with.
const std::array<Step<RawLookup>, kLookupStepCount> kRawLookupSteps = { {
    ZEMVO_BENCH_STEP_ENTRY("compose the path, access()", RawFindDatabase),
    ZEMVO_BENCH_STEP_ENTRY("sqlite3_open_v2", RawOpen),
    ZEMVO_BENCH_STEP_ENTRY("sqlite3_close, sqlite3_open_v2", RawCloseAndOpen),
    ZEMVO_BENCH_STEP_ENTRY("sqlite3_prepare_v2", RawPrepare),
    ZEMVO_BENCH_STEP_ENTRY("sqlite3_bind_text, sqlite3_step", RawBindAndStep),
    { "(none: the row is at hand after one step)", nullptr, nullptr },
    ZEMVO_BENCH_STEP_ENTRY("read the five columns into strings", RawReadColumns),
    ZEMVO_BENCH_STEP_ENTRY("sqlite3_finalize", RawFinalize),
    { "(none: the columns are already strings)", nullptr, nullptr },
    ZEMVO_BENCH_STEP_ENTRY("sqlite3_close", RawClose),
} };

RawTimeStampRead::RawTimeStampRead(std::string folder, std::string libraryKey)
    : appDataFolder(std::move(folder))
    , key(std::move(libraryKey))
    , relativePath(FileName(layout::TimeStampRelativePath()))
{ }

RawTimeStampRead::~RawTimeStampRead()
{
    // Unlike the SQLite calls, fclose does not accept null.
    if (file) {
        std::fclose(file);
    }
}

ZEMVO_BENCH_STEP void RawComposeTimeStampPath(RawTimeStampRead& read)
{
    read.path = LocalPath(read.appDataFolder, read.key, read.relativePath);
}

// stat follows symbolic links, so a link to a regular file passes while a directory is turned away
// before fopen.
ZEMVO_BENCH_STEP void RawTimeStampCheckFile(RawTimeStampRead& read)
{
    struct stat status
    { };
    Check(stat(read.path.c_str(), &status) == 0, "no time stamp file");
    Check(S_ISREG(status.st_mode), "time stamp is not a regular file");
}

ZEMVO_BENCH_STEP void RawTimeStampOpen(RawTimeStampRead& read)
{
    read.file = std::fopen(read.path.c_str(), "rb");
    Check(read.file != nullptr, "time stamp file does not open");
}

ZEMVO_BENCH_STEP void RawTimeStampReadAll(RawTimeStampRead& read)
{
    // Cleared so that a second run on the same object does not append to the first. A file of 9000
    // bytes then arrives in pieces of 4096, 4096 and 808.
    read.content.clear();
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, read.file)) > 0;) {
        read.content.append(buffer, count);
    }
}

ZEMVO_BENCH_STEP void RawTimeStampClose(RawTimeStampRead& read)
{
    std::fclose(read.file);
    read.file = nullptr;
}

ZEMVO_BENCH_STEP void RawTimeStampFirstLine(RawTimeStampRead& read)
{
    // Without a CR LF, find returns npos and substr takes the whole content. "12\r\n34" gives
    // "12".
    read.firstLine = read.content.substr(0, read.content.find("\r\n"));
}

ZEMVO_BENCH_STEP void RawTimeStampParse(RawTimeStampRead& read)
{
    char* end = nullptr;
    read.value = std::strtoll(read.firstLine.c_str(), &end, 10);
    // The first test rejects text without digits, such as an empty line; the second rejects
    // anything after the number, such as "12x" or a lone line feed.
    Check(end != read.firstLine.c_str() && *end == '\0', "time stamp does not parse");
}

void RawReadTimeStamp(RawTimeStampRead& read)
{
    // Calls run without a null test, so each row of this table must have a function, unlike in the
    // lookup table.
    for (const Step<RawTimeStampRead>& step : kRawTimeStampSteps) {
        step.run(read);
    }
}

const std::array<Step<RawTimeStampRead>, kTimeStampStepCount> kRawTimeStampSteps = { {
    ZEMVO_BENCH_STEP_ENTRY("compose the path", RawComposeTimeStampPath),
    ZEMVO_BENCH_STEP_ENTRY("stat, S_ISREG", RawTimeStampCheckFile),
    ZEMVO_BENCH_STEP_ENTRY("fopen", RawTimeStampOpen),
    ZEMVO_BENCH_STEP_ENTRY("fread to the end", RawTimeStampReadAll),
    ZEMVO_BENCH_STEP_ENTRY("fclose", RawTimeStampClose),
    ZEMVO_BENCH_STEP_ENTRY("take the text before the first CR LF", RawTimeStampFirstLine),
    ZEMVO_BENCH_STEP_ENTRY("strtoll", RawTimeStampParse),
} };

} // namespace zemvo::bench
