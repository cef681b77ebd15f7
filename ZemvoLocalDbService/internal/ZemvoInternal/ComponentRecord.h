#pragma once

// How a row of the component table becomes a component record. Shared by the service and the
// benchmarks' replay of its lookup; not installed and not part of the API.

#include "LocalLibraryLayout.h"

#include <Qorv.Core/IProjectComponent.h>

#include <QMetaType>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace qorv::ComponentRecord {

/// A column the table lacks reads as a null value, like a NULL in the row.
inline QVariant ColumnValue(const QSqlRecord& record, const QString& column)
{
    const int index = record.indexOf(column);
    return index < 0 ? QVariant() : record.value(index);
}

inline std::wstring ColumnText(const QSqlRecord& record, const QString& column)
{
    return ColumnValue(record, column).toString().toStdWString();
}

/// SQLite stores 64-bit integers and doubles; a value beyond the record's 32 bits reads as the
/// nearest one it can hold, so that it still compares the right way with a caller's version. A
/// value that is not a number reads as 0.
inline int VersionFromValue(const QVariant& value)
{
    // A double beyond 64 bits would convert to the lowest 64-bit value, with success.
    if (value.userType() == QMetaType::Double) {
        const double real = value.toDouble();
        if (real > std::numeric_limits<int>::max()) {
            return std::numeric_limits<int>::max();
        }
        if (real < std::numeric_limits<int>::min()) {
            return std::numeric_limits<int>::min();
        }
    }
    bool converted = false;
    const qlonglong version = value.toLongLong(&converted);
    if (!converted) {
        return 0;
    }
    return static_cast<int>(std::clamp<qlonglong>(version, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

/// A new record filled from the five columns, read by name.
inline std::shared_ptr<IProjectComponent> FromRecord(const QSqlRecord& record)
{
    auto component = std::make_shared<IProjectComponent>();
    component->Id = ColumnText(record, LocalLibraryLayout::IdColumn());
    component->Version = VersionFromValue(ColumnValue(record, LocalLibraryLayout::VersionColumn()));
    component->Name = ColumnText(record, LocalLibraryLayout::NameColumn());
    component->PublicCompId = ColumnText(record, LocalLibraryLayout::PublicCompIdColumn());
    component->CategoryCode = ColumnText(record, LocalLibraryLayout::CategoryCodeColumn());
    return component;
}

} // namespace qorv::ComponentRecord
