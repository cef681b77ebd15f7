#include "LookupSteps.h"

#include <ZemvoLocalDbService/LocalLibraryLayout.h>
#include <ZemvoLocalDbService/QtCompat.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVariant>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zemvobench {

namespace {

namespace layout = qorv::LocalLibraryLayout;
using Clock = std::chrono::steady_clock;

const std::array<const char*, 10> kSteps = {
    "compose the path, QFile::exists",    "QSqlDatabase::database(key, true): opens",
    "open(): closes and opens again",     "QSqlQuery::prepare",
    "bind and exec (first step)",         "QSqlQueryModel::setQuery, rowCount",
    "QSqlQueryModel::record(0)",          "fill the component record",
    "destroy model and query (finalize)", "close",
};

class StepClock
{
public:
    explicit StepClock(std::array<double, kSteps.size()>& totals)
        : m_totals(totals)
        , m_last(Clock::now())
    { }
    void Done(std::size_t step)
    {
        const Clock::time_point now = Clock::now();
        m_totals[step] += std::chrono::duration<double, std::micro>(now - m_last).count();
        m_last = now;
    }

private:
    std::array<double, kSteps.size()>& m_totals;
    Clock::time_point m_last;
};

std::wstring Text(const QSqlRecord& record, const QString& column)
{
    return record.value(record.indexOf(column)).toString().toStdWString();
}

void ReplayLookup(const QString& appDataFolder, const std::wstring& key,
                  const std::wstring& componentId, std::array<double, kSteps.size()>& totals)
{
    StepClock clock(totals);
    const QString path
        = layout::ComposeLocalPath(appDataFolder, key, layout::DatabaseRelativePath());
    if (!QFile::exists(path)) {
        throw std::runtime_error("no database");
    }
    clock.Done(0);
    const QString name = QString::fromStdWString(key);
    QSqlDatabase database;
    if (QSqlDatabase::contains(name)) {
        database = QSqlDatabase::database(name, true);
    } else {
        database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
    }
    clock.Done(1);
    if (!database.open()) {
        throw std::runtime_error("database does not open");
    }
    clock.Done(2);
    std::optional<QSqlQuery> query(std::in_place, database);
    if (!query->prepare(layout::NewestRowQuery())) {
        throw std::runtime_error("lookup does not prepare");
    }
    clock.Done(3);
    query->addBindValue(QString::fromStdWString(componentId));
    if (!query->exec()) {
        throw std::runtime_error("lookup does not run");
    }
    clock.Done(4);
    auto model = std::make_unique<QSqlQueryModel>();
    qorv::QtCompat::SetModelQuery(*model, std::move(*query));
    if (model->rowCount() <= 0) {
        throw std::runtime_error("component not found");
    }
    clock.Done(5);
    const QSqlRecord record = model->record(0);
    clock.Done(6);
    auto component = std::make_shared<qorv::IProjectComponent>();
    component->Id = Text(record, layout::IdColumn());
    component->Version = record.value(record.indexOf(layout::VersionColumn())).toInt();
    component->Name = Text(record, layout::NameColumn());
    component->PublicCompId = Text(record, layout::PublicCompIdColumn());
    component->CategoryCode = Text(record, layout::CategoryCodeColumn());
    clock.Done(7);
    model.reset();
    query.reset();
    clock.Done(8);
    database.close();
    clock.Done(9);
}

} // namespace

void WriteLookupSteps(const BenchmarkLibrary& library, const QString& appDataFolder,
                      long long lookups, const QString& outputPath)
{
    // The replay takes the service's own connection for the key, as the service does, and
    // alternates with the service's lookups, so both meet the same state.
    std::array<double, kSteps.size()> totals {};
    auto* const service = qorv::ZemvoLocalDbService::Get();
    double serviceTotal = 0;
    for (long long i = 0; i < lookups; ++i) {
        ReplayLookup(appDataFolder, library.key, library.ComponentId(i), totals);
        const Clock::time_point start = Clock::now();
        if (!service->GetComponentOfMaxVersion(library.key, library.ComponentId(i))) {
            throw std::runtime_error("component not found");
        }
        serviceTotal += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }

    QJsonArray steps;
    for (std::size_t step = 0; step < kSteps.size(); ++step) {
        steps.append(QJsonObject { { QStringLiteral("step"), QString::fromLatin1(kSteps[step]) },
                                   { QStringLiteral("us"), totals[step] / double(lookups) } });
    }
    const QJsonObject result {
        { QStringLiteral("components"), library.components },
        { QStringLiteral("lookups"), double(lookups) },
        { QStringLiteral("service_us"), serviceTotal / double(lookups) },
        { QStringLiteral("steps"), steps },
    };
    QFile out(outputPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write " + outputPath.toStdString());
    }
    out.write(QJsonDocument(result).toJson());
}

} // namespace zemvobench
