#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace zemvotest {

/// The files of one key's local library below the test's application-data folder, written
/// by the sqlite3 C library and plain file I/O.
class LocalLibraryFixture
{
public:
    explicit LocalLibraryFixture(std::wstring libraryKey);

    const std::wstring& Key() const { return m_libraryKey; }
    QString KeyFolder() const;
    QString DatabasePath() const;
    QString TimeStampPath() const;

    /// Runs the SQL script in the database, creating the file when it is missing.
    void ExecuteSql(const QByteArray& sqlScript) const;
    /// Creates table ComponentId with the five columns the service reads.
    void CreateComponentTable() const;
    /// Adds one row; version is stored as given: a number, or a quoted text for a bad value.
    void AddComponent(const QString& id, const QString& versionSql, const QString& name,
                      const QString& publicCompId, const QString& categoryCode) const;
    /// Writes the database file's bytes directly.
    void WriteDatabaseBytes(const QByteArray& bytes) const;
    void WriteTimeStampBytes(const QByteArray& bytes) const;

    /// The file's bytes, to prove that the service left it as it was.
    static QByteArray ReadBytes(const QString& path);

private:
    void MakeLibraryFolder() const;
    static void WriteBytes(const QString& path, const QByteArray& bytes);

    std::wstring m_libraryKey;
};

/// A text quoted as an SQL string literal.
QString SqlText(const QString& text);

} // namespace zemvotest
