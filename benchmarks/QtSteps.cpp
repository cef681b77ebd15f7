/*
 * Replays a database lookup and a time stamp read as small functions, each doing one step on a
 * shared state struct. A step leaves its result in the struct for later ones, so the functions
 * work only in the order of the two tables, kQtLookupSteps and kQtTimeStampSteps. The lookup goes
 * from path to connection, query, model, record and component, then closes; the time stamp goes
 * from path to file, bytes, lines and number. The closing steps release what was opened, so the
 * same struct can serve the next turn.
 */
#include "QtSteps.h"

#include <ZemvoInternal/ComponentRecord.h>
#include <ZemvoInternal/LocalLibraryLayout.h>
#include <ZemvoInternal/QtCompat.h>
#include <ZemvoInternal/WideText.h>

#include <QFileInfo>

#include <utility>

namespace zemvo::bench {

namespace layout = qorv::LocalLibraryLayout;

ZEMVO_BENCH_STEP void QtFindDatabase(QtLookup& lookup)
{
    lookup.path = layout::ComposeLocalPath(lookup.appDataFolder, lookup.key,
                                           layout::DatabaseRelativePath());
    Check(QFile::exists(lookup.path), "no database");
}

// The connection is registered under the key as its name. The first call adds it and sets the
// file, without opening it; later calls find it by name and, through the true argument, open it
// already here.
ZEMVO_BENCH_STEP void QtDatabase(QtLookup& lookup)
{
    const QString name = qorv::WideText::FromWide(lookup.key);
    if (QSqlDatabase::contains(name)) {
        lookup.database = QSqlDatabase::database(name, true);
        return;
    }
    lookup.database = QSqlDatabase::addDatabase(layout::DriverName(), name);
    lookup.database.setDatabaseName(lookup.path);
}

ZEMVO_BENCH_STEP void QtOpen(QtLookup& lookup)
{
    Check(lookup.database.isValid() && lookup.database.open(), "database does not open");
}

ZEMVO_BENCH_STEP void QtPrepare(QtLookup& lookup)
{
    lookup.query.emplace(lookup.database);
    Check(lookup.query->prepare(layout::NewestRowQuery()), "lookup does not prepare");
}

ZEMVO_BENCH_STEP void QtBindAndExec(QtLookup& lookup)
{
    // The check comes before binding, so an id that would not reach the database unchanged stops
    // the step instead of looking up another value.
    const QString id = qorv::WideText::FromWide(lookup.componentId);
    Check(qorv::WideText::BindsUnchanged(id), "id cannot be bound");
    lookup.query->addBindValue(id);
    Check(lookup.query->exec(), "lookup does not run");
}

// The model takes over the executed query by move, so lookup.query must not be used after this
// step except to reset it.
ZEMVO_BENCH_STEP void QtModel(QtLookup& lookup)
{
    lookup.model = std::make_unique<QSqlQueryModel>();
    qorv::QtCompat::SetModelQuery(*lookup.model, std::move(*lookup.query));
    Check(lookup.model->rowCount() > 0, "component not found");
}

ZEMVO_BENCH_STEP void QtRecord(QtLookup& lookup)
{
    // The record holds its own copy of the first row's values, which lets the table destroy the
    // model and query before the component is filled.
    lookup.record = lookup.model->record(0);
    Check(!lookup.record.isEmpty(), "component not found");
}

ZEMVO_BENCH_STEP void QtFillComponent(QtLookup& lookup)
{
    lookup.component = qorv::ComponentRecord::FromRecord(lookup.record);
    lookup.record = QSqlRecord();
}

// Must run before QtClose, since a live query would still hold its statement on the connection.
ZEMVO_BENCH_STEP void QtDestroyQuery(QtLookup& lookup)
{
    lookup.model.reset();
    lookup.query.reset();
}

ZEMVO_BENCH_STEP void QtClose(QtLookup& lookup)
{
    lookup.database.close();
    // Drops this handle only; the connection stays registered, so the next QtDatabase finds it by
    // name.
    lookup.database = QSqlDatabase();
}

// The order here counts, not that of the definitions above: QtDestroyQuery runs before
// QtFillComponent.
const std::array<Step<QtLookup>, kLookupStepCount> kQtLookupSteps = { {
    ZEMVO_BENCH_STEP_ENTRY("compose the path, QFile::exists", QtFindDatabase),
    ZEMVO_BENCH_STEP_ENTRY("QSqlDatabase::database(key, true): opens", QtDatabase),
    ZEMVO_BENCH_STEP_ENTRY("open(): closes and opens again", QtOpen),
    ZEMVO_BENCH_STEP_ENTRY("QSqlQuery::prepare", QtPrepare),
    ZEMVO_BENCH_STEP_ENTRY("addBindValue, exec (bind, first step)", QtBindAndExec),
    ZEMVO_BENCH_STEP_ENTRY("QSqlQueryModel::setQuery, rowCount", QtModel),
    ZEMVO_BENCH_STEP_ENTRY("QSqlQueryModel::record(0)", QtRecord),
    ZEMVO_BENCH_STEP_ENTRY("destroy model and query (finalize)", QtDestroyQuery),
    ZEMVO_BENCH_STEP_ENTRY("fill the component from the record", QtFillComponent),
    ZEMVO_BENCH_STEP_ENTRY("close", QtClose),
} };

ZEMVO_BENCH_STEP void QtComposeTimeStampPath(QtTimeStampRead& read)
{
    read.path
        = layout::ComposeLocalPath(read.appDataFolder, read.key, layout::TimeStampRelativePath());
}

ZEMVO_BENCH_STEP void QtTimeStampCheckFile(QtTimeStampRead& read)
{
    // Built anew on each call, so no file details cached in an earlier turn are reused. A folder
    // at this path passes exists but fails isFile.
    const QFileInfo info(read.path);
    Check(info.exists(), "no time stamp file");
    Check(info.isFile(), "time stamp is not a regular file");
}

ZEMVO_BENCH_STEP void QtTimeStampOpen(QtTimeStampRead& read)
{
    read.file.emplace(read.path);
    Check(read.file->open(QIODevice::ReadOnly), "time stamp file does not open");
}

ZEMVO_BENCH_STEP void QtTimeStampReadAll(QtTimeStampRead& read)
{
    // The bytes are kept in the struct, so splitting and parsing can run after the file is closed.
    read.content = read.file->readAll();
}

ZEMVO_BENCH_STEP void QtTimeStampClose(QtTimeStampRead& read)
{
    read.file->close();
    read.file.reset();
}

ZEMVO_BENCH_STEP void QtTimeStampSplit(QtTimeStampRead& read)
{
    // Empty parts are kept so that the first line stays first: a file starting with CR LF gives an
    // empty first line, which fails to parse, rather than the number on the second.
    read.lines = QString::fromUtf8(read.content)
                     .split(QStringLiteral("\r\n"), Qt::KeepEmptyParts, Qt::CaseSensitive);
    Check(!read.lines.isEmpty(), "time stamp not found");
}

ZEMVO_BENCH_STEP void QtTimeStampParse(QtTimeStampRead& read)
{
    bool converted = false;
    // Only the first line counts: "123", CR LF, "abc" gives 123. The flag tells a real 0 from text
    // that is not a number, for which toLongLong also returns 0.
    read.value = read.lines.first().toLongLong(&converted, 10);
    Check(converted, "time stamp does not parse");
}

const std::array<Step<QtTimeStampRead>, kTimeStampStepCount> kQtTimeStampSteps = { {
    ZEMVO_BENCH_STEP_ENTRY("compose the path", QtComposeTimeStampPath),
    ZEMVO_BENCH_STEP_ENTRY("QFileInfo: exists, isFile", QtTimeStampCheckFile),
    ZEMVO_BENCH_STEP_ENTRY("QFile::open", QtTimeStampOpen),
    ZEMVO_BENCH_STEP_ENTRY("QFile::readAll", QtTimeStampReadAll),
    ZEMVO_BENCH_STEP_ENTRY("QFile::close", QtTimeStampClose),
    ZEMVO_BENCH_STEP_ENTRY("QString::fromUtf8, split at CR LF", QtTimeStampSplit),
    ZEMVO_BENCH_STEP_ENTRY("QString::toLongLong", QtTimeStampParse),
} };

} // namespace zemvo::bench
