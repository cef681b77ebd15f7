#pragma once

#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QVector>

namespace zemvolocaldb {

/// The answer of one command: its exit status and the same result for people and for JSON.
struct Outcome
{
    int exitCode = 0;
    QJsonObject json;
    QString text; ///< standard output in text mode
    QString error; ///< standard error in text mode
};

using Fields = QVector<QPair<QString, QString>>;

/// "name: value" lines with the values in one column.
QString AlignedFields(const Fields& fields);

QString YesNo(bool value);

/// Writes the outcome: one JSON object, or its text and error.
void Print(const Outcome& outcome, bool json);

} // namespace zemvolocaldb
