#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

namespace zemvo::test {

/// The text a std::wstring holds, unit by unit (UTF-32 or UTF-16 as wchar_t is wide), with no
/// unit read as a byte-order mark, as a file name or an SQLite value is meant to hold it.
QString UnitsOf(const std::wstring& text);

/// The files of one key's local library below an application-data folder, written by the
/// sqlite3 C library and plain file I/O.
///
/// The fixture remembers what it last wrote. When it goes out of scope it checks that both
/// files still hold exactly those bytes, that nothing else appeared beside them (no journal,
/// no WAL file) and, for a key it never wrote anything for, that no folder appeared at all:
/// whatever the test did with the service, the service only read.
class LocalLibraryFixture
{
public:
    explicit LocalLibraryFixture(std::wstring libraryKey);
    LocalLibraryFixture(std::wstring libraryKey, QString appDataFolder);
    ~LocalLibraryFixture();

    LocalLibraryFixture(const LocalLibraryFixture&) = delete;
    LocalLibraryFixture& operator=(const LocalLibraryFixture&) = delete;

    const std::wstring& Key() const { return m_libraryKey; }
    QString KeyFolder() const;
    QString LibraryFolder() const;
    QString DatabasePath() const;
    QString TimeStampPath() const;

    /// Runs the SQL script in the database, creating the file when it is missing.
    void ExecuteSql(const QByteArray& sqlScript);
    /// Creates table ComponentId with the five columns the service reads.
    void CreateComponentTable();
    /// Adds one row; version is stored as given: a number, or a quoted text for a bad value.
    void AddComponent(const QString& id, const QString& versionSql, const QString& name,
                      const QString& publicCompId, const QString& categoryCode);
    /// Adds one row through a prepared statement, so that any text can be the id.
    void AddComponentBound(const std::wstring& id, int version, const QString& name);
    void WriteDatabaseBytes(const QByteArray& bytes);
    void WriteTimeStampBytes(const QByteArray& bytes);
    void RemoveDatabase();
    /// An empty library folder, with neither file in it.
    void MakeLibraryFolder();
    /// A folder where the file would be.
    void MakeDatabaseAFolder();
    void MakeTimeStampAFolder();
#ifdef Q_OS_UNIX
    /// A named pipe where the time stamp file would be: opening it blocks until a writer comes.
    void MakeTimeStampAFifo();
#endif

    /// Takes the database as it is now for what it should hold: another process of the test
    /// wrote to it, or SQLite recovered on a lookup what a killed one left (rolled a hot
    /// journal back, checkpointed a WAL). Only the tests that make such a process call it.
    void AdoptDatabaseChanges();

    static QByteArray ReadBytes(const QString& path);

private:
    // What a path is expected to hold: nothing, a folder, or these bytes.
    struct ExpectedEntry
    {
        enum class Kind { Absent, Folder, File, Fifo } kind = Kind::Absent;
        QByteArray bytes;
    };

    void RecordDatabase();
    void CheckEntry(const QString& path, const ExpectedEntry& expected) const;
    static void WriteBytes(const QString& path, const QByteArray& bytes);

    std::wstring m_libraryKey;
    QString m_appDataFolder;
    bool m_wroteAnything = false;
    ExpectedEntry m_database;
    ExpectedEntry m_timeStamp;
};

/// A text quoted as an SQL string literal.
QString SqlText(const QString& text);

} // namespace zemvo::test
