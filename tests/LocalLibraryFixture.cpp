#include "LocalLibraryFixture.h"

#include "TestAppData.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <utility>

namespace zemvotest {

LocalLibraryFixture::LocalLibraryFixture(std::wstring libraryKey)
    : m_libraryKey(std::move(libraryKey))
{ }

QString LocalLibraryFixture::KeyFolder() const
{
    return AppDataFolder() + QLatin1Char('/') + QString::fromStdWString(m_libraryKey);
}

QString LocalLibraryFixture::DatabasePath() const
{
    return KeyFolder() + QStringLiteral("/ProductLibrary/ProductLibrary.db3");
}

QString LocalLibraryFixture::TimeStampPath() const
{
    return KeyFolder() + QStringLiteral("/ProductLibrary/time.txt");
}

void LocalLibraryFixture::ExecuteSql(const QByteArray& sqlScript) const
{
    MakeLibraryFolder();
    sqlite3* database = nullptr;
    const QByteArray path = DatabasePath().toUtf8();
    if (sqlite3_open(path.constData(), &database) != SQLITE_OK) {
        sqlite3_close(database);
        throw std::runtime_error("cannot create test database " + path.toStdString());
    }
    char* error = nullptr;
    const int result = sqlite3_exec(database, sqlScript.constData(), nullptr, nullptr, &error);
    const std::string errorText = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(database);
    if (result != SQLITE_OK) {
        throw std::runtime_error("test script failed: " + errorText);
    }
}

void LocalLibraryFixture::CreateComponentTable() const
{
    ExecuteSql("CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT, "
               "PublicCompId TEXT, CategoryCode TEXT);");
}

void LocalLibraryFixture::AddComponent(const QString& id, const QString& versionSql,
                                       const QString& name, const QString& publicCompId,
                                       const QString& categoryCode) const
{
    const QString insert = QStringLiteral("INSERT INTO ComponentId VALUES (%1, %2, %3, %4, %5);")
                               .arg(SqlText(id), versionSql, SqlText(name), SqlText(publicCompId),
                                    SqlText(categoryCode));
    ExecuteSql(insert.toUtf8());
}

void LocalLibraryFixture::WriteDatabaseBytes(const QByteArray& bytes) const
{
    MakeLibraryFolder();
    WriteBytes(DatabasePath(), bytes);
}

void LocalLibraryFixture::WriteTimeStampBytes(const QByteArray& bytes) const
{
    MakeLibraryFolder();
    WriteBytes(TimeStampPath(), bytes);
}

QByteArray LocalLibraryFixture::ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

void LocalLibraryFixture::MakeLibraryFolder() const
{
    if (!QDir().mkpath(KeyFolder() + QStringLiteral("/ProductLibrary"))) {
        throw std::runtime_error("cannot create " + KeyFolder().toStdString());
    }
}

void LocalLibraryFixture::WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

QString SqlText(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace zemvotest
