#pragma once

// How a row of the component table becomes a component record, for the lookup. Not installed and
// not part of the API.

#include "LocalLibraryLayout.h"

#include <Qorv.Core/IProjectComponent.h>

#include <QByteArray>
#include <QChar>
#include <QMetaType>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>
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

namespace Detail {

inline int Clamped(qlonglong version)
{
    return static_cast<int>(std::clamp<qlonglong>(version, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

inline bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

inline bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline QString OneDigit(const QString&)
{
    return QStringLiteral("1");
}

inline QByteArray OneDigit(const QByteArray&)
{
    return QByteArrayLiteral("1");
}

/// A text as Qt converts it to a 64-bit integer (its blanks, its sign, ASCII digits), with a
/// numeral beyond 64 bits clamped too, as SQLite's own integers are. Qt reports such a numeral as
/// no number at all; the same text with its digits replaced by a single one converts exactly
/// when the digits' value was all that stood in the way, so Qt's rules stay the only grammar.
template<typename Text> int FromNumeral(const Text& text)
{
    bool converted = false;
    const qlonglong version = text.toLongLong(&converted, 10);
    if (converted) {
        return Clamped(version);
    }
    const auto first
        = std::find_if(text.cbegin(), text.cend(), [](auto c) { return IsAsciiDigit(c); });
    const auto last = std::find_if_not(first, text.cend(), [](auto c) { return IsAsciiDigit(c); });
    if (first == last) {
        return 0;
    }
    Text probe = text;
    probe.replace(first - text.cbegin(), last - first, OneDigit(text));
    const qlonglong sign = probe.toLongLong(&converted, 10);
    if (!converted) {
        return 0;
    }
    return sign < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}

} // namespace Detail

/// SQLite stores 64-bit integers, doubles, texts and blobs; whichever holds the version, a number
/// beyond the record's 32 bits reads as the nearest one it can hold, so that it still compares
/// the right way with a caller's version. A value that is not a number reads as 0.
inline int VersionFromValue(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Double: {
        // Rounded here, halves away from zero: Qt 5 and Qt 6 round negative halves apart, and
        // a double beyond 64 bits would convert to the lowest 64-bit value, with success.
        const double real = value.toDouble();
        if (std::isnan(real)) {
            return 0;
        }
        if (real >= std::numeric_limits<int>::max()) {
            return std::numeric_limits<int>::max();
        }
        if (real <= std::numeric_limits<int>::min()) {
            return std::numeric_limits<int>::min();
        }
        return Detail::Clamped(std::llround(real));
    }
    case QMetaType::QString: {
        // A NUL ends the numeral, as it does in a blob and in the time stamp; Qt 5 would
        // otherwise refuse the whole text and Qt 6 read up to it.
        const QString text = value.toString();
        return Detail::FromNumeral(text.left(text.indexOf(QChar(0))));
    }
    case QMetaType::QByteArray:
        return Detail::FromNumeral(value.toByteArray());
    default: {
        bool converted = false;
        const qlonglong version = value.toLongLong(&converted);
        return converted ? Detail::Clamped(version) : 0;
    }
    }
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
