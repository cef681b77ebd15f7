/*
 * Turns a finished Outcome into bytes on the standard streams, and holds the text helpers commands
 * use to fill one. Print picks one of two routes: compact JSON alone, or text followed by note and
 * error, which pass through ProgramMessage. Nothing here changes the exit code.
 */
#include "Outcome.h"

#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace zemvo::localdb {

namespace {

// Timestamps beyond this lose digits as JSON numbers of Qt's writer.
constexpr std::int64_t kLargestExactJsonInteger = (std::int64_t(1) << 53);

void Write(std::FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

} // namespace

QString AlignedFields(const Fields& fields)
{
    int width = 0;
    for (const auto& field : fields) {
        // The extra 1 is for the colon; padding adds one space more. With "id" and "version",
        // width is 8 and both values start after 9 characters.
        width = std::max(width, static_cast<int>(field.first.size()) + 1);
    }
    QString text;
    for (const auto& field : fields) {
        text += (field.first + QLatin1Char(':')).leftJustified(width + 1) + field.second
            + QLatin1Char('\n');
    }
    return text;
}

QString YesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString ProgramMessage(const QString& lines)
{
    QString message;
    // Blank lines vanish, so an empty message stays empty without a lone prefix.
    const QStringList parts = lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : parts) {
        message += QStringLiteral("zemvo-localdb: ") + line + QLatin1Char('\n');
    }
    return message;
}

void InsertTimeStamp(QJsonObject& json, std::int64_t timeStamp)
{
    json.insert(QStringLiteral("timestamp"), static_cast<qint64>(timeStamp));
    // Exactly 2^53 still goes out as a number only; 9007199254740993 gets the text too.
    if (timeStamp > kLargestExactJsonInteger || timeStamp < -kLargestExactJsonInteger) {
        json.insert(QStringLiteral("timestampText"), QString::number(timeStamp));
    }
}

void Print(const Outcome& outcome, bool json)
{
    // Always UTF-8, whatever the locale: ids and names are often not ASCII.
    if (json) {
        Write(stdout, QJsonDocument(outcome.json).toJson(QJsonDocument::Compact) + '\n');
        // Note and error are dropped here, so callers must also put them in the JSON.
        return;
    }
    Write(stdout, outcome.text.toUtf8());
    // Flushed first so the text precedes the stderr lines when both streams share a terminal.
    std::fflush(stdout);
    if (!outcome.note.isEmpty()) {
        Write(stderr, ProgramMessage(QStringLiteral("note: ") + outcome.note).toUtf8());
    }
    if (!outcome.error.isEmpty()) {
        Write(stderr, ProgramMessage(outcome.error).toUtf8());
    }
}

} // namespace zemvo::localdb
