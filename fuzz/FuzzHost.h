#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

namespace zemvo::fuzz {

/// A process-wide host for one fuzz target: a QCoreApplication, an application-data folder
/// of its own and one library key below it, set up before the service's first Get.
class FuzzHost
{
public:
    static FuzzHost& Instance();

    const std::wstring& Key() const { return m_key; }
    QString AppDataFolder() const { return m_appDataFolder; }
    QString DatabasePath() const;
    QString TimeStampPath() const;

    /// A database path outside the application-data folder, for the host's own checks.
    QString ScratchDatabasePath() const;

    /// Puts the bytes at the path, with no journal or WAL file of an earlier run beside it.
    static void Place(const QString& path, const QByteArray& bytes);
    static void Write(const QString& path, const QByteArray& bytes);
    static QByteArray Read(const QString& path);
    /// Every entry below the application-data folder, sorted.
    QStringList Snapshot() const;

    /// Whether SQLite's own quick integrity check passes on the database at the path, read
    /// through a connection of the host's own. Immutable: the file is read as it is, with no
    /// lock and no journal or WAL file looked at or made. Otherwise SQLite may read a -wal
    /// file beside it and roll back or checkpoint as on any open.
    static bool QuickCheckPasses(const QString& path, bool immutable);

private:
    FuzzHost();

    QString m_appDataFolder;
    QString m_libraryFolder;
    std::wstring m_key = L"fuzz";
};

/// Stops the run with the reason: libFuzzer keeps the input that got here.
[[noreturn]] void Fail(const char* reason);

} // namespace zemvo::fuzz
