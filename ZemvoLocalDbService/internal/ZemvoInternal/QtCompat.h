#pragma once

// Where Qt 5 and Qt 6 differ in what this library calls. Not installed.

#include <QSqlQuery>
#include <QSqlQueryModel>

#include <utility>

namespace qorv::QtCompat {

/// Gives the model the executed query: Qt 6 takes it over, Qt 5 copies it.
inline void SetModelQuery(QSqlQueryModel& model, QSqlQuery&& query)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
    model.setQuery(std::move(query));
#else
    model.setQuery(query);
#endif
}

} // namespace qorv::QtCompat
