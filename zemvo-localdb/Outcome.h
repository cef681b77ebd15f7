#pragma once

#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <cstdint>

namespace zemvo::localdb {

/// The answer of one command: its exit status and the same result for people and for JSON.
struct Outcome
{
    int exitCode = 0;
    QJsonObject json;
    QString text; ///< standard output in text mode
    QString error; ///< standard error in text mode: what failed, one or more lines
    QString note; ///< standard error in text mode: what the answer rests on
};

using Fields = QVector<QPair<QString, QString>>;

/// "name: value" lines with the values in one column.
QString AlignedFields(const Fields& fields);

QString YesNo(bool value);

/// Every line of a message for standard error, each led by the program's name.
QString ProgramMessage(const QString& lines);

/// The time stamp as a JSON number, and as text too where a number would lose digits.
void InsertTimeStamp(QJsonObject& json, std::int64_t timeStamp);

/// Writes the outcome: one JSON object, or its text, error and note.
void Print(const Outcome& outcome, bool json);

} // namespace zemvo::localdb
