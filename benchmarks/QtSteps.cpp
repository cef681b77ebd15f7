#include "QtSteps.h"

#include <ZemvoLocalDbService/ComponentRecord.h>
#include <ZemvoLocalDbService/LocalLibraryLayout.h>
#include <ZemvoLocalDbService/QtCompat.h>
#include <ZemvoLocalDbService/WideText.h>

#include <QFileInfo>

#include <stdexcept>
#include <utility>

namespace zemvobench {

namespace {

namespace layout = qorv::LocalLibraryLayout;

void Check(bool ok, const char* what)
{
    if (!ok) {
        throw std::runtime_error(what);
    }
}

} // namespace

void QtFindDatabase(QtLookup& lookup)
{
    lookup.path = layout::ComposeLocalPath(lookup.appDataFolder, lookup.key,
                                           layout::DatabaseRelativePath());
    Check(QFile::exists(lookup.path), "no database");
}

void QtDatabase(QtLookup& lookup)
{
    const QString name = qorv::WideText::FromWide(lookup.key);
    if (QSqlDatabase::contains(name)) {
        lookup.database = QSqlDatabase::database(name, true);
        return;
    }
    lookup.database = QSqlDatabase::addDatabase(qorv::LocalLibraryLayout::DriverName(), name);
    lookup.database.setDatabaseName(lookup.path);
}

void QtOpen(QtLookup& lookup)
{
    Check(lookup.database.isValid() && lookup.database.open(), "database does not open");
}

void QtPrepare(QtLookup& lookup)
{
    lookup.query.emplace(lookup.database);
    Check(lookup.query->prepare(layout::NewestRowQuery()), "lookup does not prepare");
}

void QtBindAndExec(QtLookup& lookup)
{
    const QString id = qorv::WideText::FromWide(lookup.componentId);
    Check(qorv::WideText::BindsUnchanged(id), "id cannot be bound");
    lookup.query->addBindValue(id);
    Check(lookup.query->exec(), "lookup does not run");
}

void QtModel(QtLookup& lookup)
{
    lookup.model = std::make_unique<QSqlQueryModel>();
    qorv::QtCompat::SetModelQuery(*lookup.model, std::move(*lookup.query));
    Check(lookup.model->rowCount() > 0, "component not found");
}

void QtRecord(QtLookup& lookup)
{
    lookup.record = lookup.model->record(0);
    Check(!lookup.record.isEmpty(), "component not found");
}

void QtFillComponent(QtLookup& lookup)
{
    lookup.component = qorv::ComponentRecord::FromRecord(lookup.record);
    lookup.record = QSqlRecord();
}

void QtDestroyQuery(QtLookup& lookup)
{
    lookup.model.reset();
    lookup.query.reset();
}

void QtClose(QtLookup& lookup)
{
    lookup.database.close();
    lookup.database = QSqlDatabase();
}

const std::array<QtLookupStepEntry, kLookupStepCount> kQtLookupSteps = { {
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

void QtComposeTimeStampPath(QtTimeStampRead& read)
{
    read.path
        = layout::ComposeLocalPath(read.appDataFolder, read.key, layout::TimeStampRelativePath());
}

void QtTimeStampCheckFile(QtTimeStampRead& read)
{
    const QFileInfo info(read.path);
    Check(info.exists(), "no time stamp file");
    Check(info.isFile(), "time stamp is not a regular file");
}

void QtTimeStampOpen(QtTimeStampRead& read)
{
    read.file.emplace(read.path);
    Check(read.file->open(QIODevice::ReadOnly), "time stamp file does not open");
}

void QtTimeStampReadAll(QtTimeStampRead& read)
{
    read.content = read.file->readAll();
}

void QtTimeStampClose(QtTimeStampRead& read)
{
    read.file->close();
    read.file.reset();
}

void QtTimeStampSplit(QtTimeStampRead& read)
{
    read.lines = QString::fromUtf8(read.content)
                     .split(QStringLiteral("\r\n"), Qt::KeepEmptyParts, Qt::CaseSensitive);
    Check(!read.lines.isEmpty(), "time stamp not found");
}

void QtTimeStampParse(QtTimeStampRead& read)
{
    bool converted = false;
    read.value = read.lines.first().toLongLong(&converted, 10);
    Check(converted, "time stamp does not parse");
}

const std::array<QtTimeStampStepEntry, kTimeStampStepCount> kQtTimeStampSteps = { {
    ZEMVO_BENCH_STEP_ENTRY("compose the path", QtComposeTimeStampPath),
    ZEMVO_BENCH_STEP_ENTRY("QFileInfo: exists, isFile", QtTimeStampCheckFile),
    ZEMVO_BENCH_STEP_ENTRY("QFile::open", QtTimeStampOpen),
    ZEMVO_BENCH_STEP_ENTRY("QFile::readAll", QtTimeStampReadAll),
    ZEMVO_BENCH_STEP_ENTRY("QFile::close", QtTimeStampClose),
    ZEMVO_BENCH_STEP_ENTRY("QString::fromUtf8, split at CR LF", QtTimeStampSplit),
    ZEMVO_BENCH_STEP_ENTRY("QString::toLongLong", QtTimeStampParse),
} };

} // namespace zemvobench
