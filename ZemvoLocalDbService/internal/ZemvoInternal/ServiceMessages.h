#pragma once

// Every text the service reports: the errorMessage of its operations and the lines of its
// logging category, which the diagnostic program shows for a lookup as well. The key, the
// component id and the paths stand between single quotes, an error of the driver verbatim. Not
// installed and not part of the API.

#include <QString>
#include <QStringList>

#include <exception>
#include <string>

namespace qorv {

enum class LookupCause;
struct LookupOutcome;

namespace ServiceMessages {

// The errorMessage of the operations.
std::wstring TimeStampFileMissing(const QString& path);
std::wstring FileNotOpened(const QString& path);
std::wstring TimeStampNotFound();
std::wstring TimeStampNotParsed();
std::wstring NoCommandManager();
std::wstring CommandNotFound(const std::wstring& commandId);
/// The exception's own text, decoded from UTF-8.
std::wstring FromException(const std::exception& exception);

/// Why a lookup found nothing, in two parts: what it concerns (the library, or the component
/// in the library) and the reason. The reason is empty when the lookup found its component,
/// and when the service has nothing to say.
struct LookupText
{
    QString subject;
    QString reason;

    QString Line() const { return subject + reason; }
};

LookupText DescribeLookup(const LookupOutcome& outcome, const std::wstring& libraryKey,
                          const std::wstring& componentId);

/// What to do about a lookup that found nothing, by its cause and SQLite's primary result code;
/// empty where nothing is known to do (no row with that id, say). The one text of each cause:
/// the log says it of what a host has to fix, the diagnostic program of every cause, adding
/// what it examined of the files.
QString LookupFix(LookupCause cause, int resultCode, const QString& databasePath);
/// Two of those texts, which the program's check gives for what it finds as well.
QString ComponentTableFix();
QString ReplaceFix(const QString& databasePath);

/// Qt's SQLite driver missing: that it is, where Qt looked for it (the folders of
/// QCoreApplication::libraryPaths()), and what a host ships; for the log and the program alike.
QString DriverNotAvailable();
QString DriverSearched(const QStringList& pluginFolders);
QString DriverFix();

/// What a host has to fix, added to the line the first time the service says it (once per
/// process for a missing driver, once per key for a name taken); empty for every other cause.
QString LookupAdvice(const LookupOutcome& outcome);

// The other lines of the logging category.
QString TimeStampNotRead(const std::wstring& libraryKey, const QString& path,
                         const std::wstring& reason);
/// A command handed over: parameters is empty or " with 'id' = version".
QString HandedOver(const std::wstring& commandId, const QString& parameters, bool answer);
QString UpdateParameters(const std::wstring& componentId, int version);
QString NotHandedOver(const std::wstring& commandId, const std::wstring& reason);
/// The process holds the Core library of another Qt major beside the one the service is built
/// for: both majors and both libraries' file names, and what to rebuild.
QString TwoQtMajors(int ownMajor, const QString& ownCore, int otherMajor, const QString& otherCore);

} // namespace ServiceMessages

} // namespace qorv
