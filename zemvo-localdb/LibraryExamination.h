#pragma once

#include "LibraryCheck.h"

#include <QString>

#include <string>

// Examining a library: what its files and its database hold, read without changing a file. It
// records facts in LibraryFindings and judges nothing; LibraryJudgement.h says what they mean.

namespace zemvo::localdb {

struct Environment;

QString JournalPath(const QString& databasePath);
QString WalPath(const QString& databasePath);
QString ShmPath(const QString& databasePath);
QString FileName(const QString& path);
bool IsNonEmptyRegularFile(const QString& path);

/// What the file system and the database's header say, without opening the database.
LibraryFindings ExamineFiles(const Environment& environment, const std::wstring& libraryKey);

/// How much of the database to read: all that check reports, or only whether it opens, is
/// intact and has its table (what makes every lookup fail before its query does).
enum class Reading { Everything, Readability };

/// Reads the database so that no file of the library changes and nothing is created beside it:
/// a read-only connection of the check's own, or a copy in a temporary folder where reading in
/// place would make SQLite write (a hot journal, a -wal file). What a lookup would find there it
/// asks the service's lookup, on that connection.
void ExamineDatabase(LibraryFindings& findings, Reading reading = Reading::Everything);

/// The time stamp as the service reads it.
void ExamineTimeStamp(const std::wstring& libraryKey, LibraryFindings& findings);

} // namespace zemvo::localdb
