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

namespace Detail {

/// A blob in a text column reads as the text its bytes spell in UTF-8, every one of them, as a
/// text reads with every unit: Qt 5's own conversion of a blob stops at its first NUL where Qt 6
/// reads on, and both drop a leading byte-order mark.
inline QString TextFromBytes(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes.constData(), bytes.size());
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text.prepend(QChar(0xFEFF));
    }
    return text;
}

inline int Clamped(qlonglong version)
{
    return static_cast<int>(std::clamp<qlonglong>(version, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

/// Halves away from zero, exactly, for a value within the record's range. The fraction a double
/// leaves beside its whole part is exact, so it is compared with one half as it is; the Windows
/// build's std::llround takes 0.49999999999999994 up to 1, as adding 0.5 first would.
inline int Rounded(double real)
{
    const double whole = std::trunc(real);
    const double fraction = real - whole;
    const int rounded = static_cast<int>(whole);
    if (fraction >= 0.5) {
        return rounded + 1;
    }
    if (fraction <= -0.5) {
        return rounded - 1;
    }
    return rounded;
}

/// The text before its first NUL, all of it when it has none.
template<typename Text, typename Char> Text BeforeNul(const Text& text, Char nul)
{
    const auto end = text.indexOf(nul);
    return end < 0 ? text : text.left(end);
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

inline std::wstring ColumnText(const QSqlRecord& record, const QString& column)
{
    const QVariant value = ColumnValue(record, column);
    if (value.userType() == QMetaType::QByteArray) {
        return Detail::TextFromBytes(value.toByteArray()).toStdWString();
    }
    return value.toString().toStdWString();
}

/// SQLite stores 64-bit integers, doubles, texts and blobs; whichever holds the version, a number
/// beyond the record's 32 bits reads as the nearest one it can hold, so that it still compares
/// the right way with a caller's version. A value that is not a number reads as 0.
inline int VersionFromValue(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Double: {
        // Rounded here: Qt 5 and Qt 6 round negative halves apart, the C runtimes differ just
        // below a half, and a double beyond 64 bits would convert to the lowest 64-bit value,
        // with success.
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
        return Detail::Rounded(real);
    }
    case QMetaType::QString:
        // A NUL ends the numeral, as it does in the time stamp; Qt 5 would otherwise refuse the
        // whole text and Qt 6 read up to it.
        return Detail::FromNumeral(Detail::BeforeNul(value.toString(), QChar(0)));
    case QMetaType::QByteArray:
        // A NUL ends the numeral as in a text, by this rule rather than by wherever Qt's
        // conversion of bytes stops.
        return Detail::FromNumeral(Detail::BeforeNul(value.toByteArray(), '\0'));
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
