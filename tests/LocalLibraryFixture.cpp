/*
 * Builds the library folder of one key on disk, with its database and time stamp file, and checks
 * at the end that the code under test left it alone. Each method that changes an entry also
 * records in m_database or m_timeStamp what should be there afterwards. The destructor compares
 * these records with the disk and reports differences as test failures, while a setup step that
 * goes wrong throws std::runtime_error. A change made to the database by other means has to be
 * taken over with AdoptDatabaseChanges before the fixture goes.
 */
#include "LocalLibraryFixture.h"

#include "TestAppData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace zemvo::test {

LocalLibraryFixture::LocalLibraryFixture(std::wstring libraryKey)
    : LocalLibraryFixture(std::move(libraryKey), AppDataFolder())
{ }

// Touches nothing on disk: the folder appears with the first method that writes, so a test can
// also use a key that has no files.
LocalLibraryFixture::LocalLibraryFixture(std::wstring libraryKey, QString appDataFolder)
    : m_libraryKey(std::move(libraryKey))
    , m_appDataFolder(std::move(appDataFolder))
{ }

LocalLibraryFixture::~LocalLibraryFixture()
{
    // Without any setup, not even the key's folder may exist, so a lookup that creates folders on
    // its way is caught here.
    if (!m_wroteAnything) {
        EXPECT_FALSE(QFileInfo::exists(KeyFolder()))
            << "a folder appeared for a key without files: " << KeyFolder().toStdString();
        return;
    }
    CheckEntry(DatabasePath(), m_database);
    CheckEntry(TimeStampPath(), m_timeStamp);
    // Beyond the two entries themselves, the listing catches anything left beside them, such as a
    // journal file of SQLite's.
    QStringList expected;
    if (m_database.kind != ExpectedEntry::Kind::Absent) {
        expected << QFileInfo(DatabasePath()).fileName();
    }
    if (m_timeStamp.kind != ExpectedEntry::Kind::Absent) {
        expected << QFileInfo(TimeStampPath()).fileName();
    }
    expected.sort();
    // QDir::System is what makes Qt list a FIFO on Unix; without it the pipe made by
    // MakeTimeStampAFifo would be missing from the list. Both lists are sorted because they are
    // compared position by position.
    EXPECT_EQ(QDir(LibraryFolder())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                             QDir::Name),
              expected)
        << "in " << LibraryFolder().toStdString();
}

// Converts unit by unit, so an unpaired surrogate passes through unchanged. Where wchar_t has 32
// bits, a value above 0xFFFF becomes a pair: 0x1F600 gives 0xD83D and 0xDE00. Where it has 16
// bits, the text already holds such pairs and each half is copied as it is.
QString UnitsOf(const std::wstring& text)
{
    QString units;
    for (const wchar_t unit : text) {
        const auto value = static_cast<char32_t>(unit);
        if (value > 0xFFFF) {
            units += QChar(QChar::highSurrogate(value));
            units += QChar(QChar::lowSurrogate(value));
        } else {
            units += QChar(static_cast<char16_t>(value));
        }
    }
    return units;
}

QString LocalLibraryFixture::KeyFolder() const
{
    return m_appDataFolder + QLatin1Char('/') + UnitsOf(m_libraryKey);
}

QString LocalLibraryFixture::LibraryFolder() const
{
    return KeyFolder() + QStringLiteral("/ProductLibrary");
}

QString LocalLibraryFixture::DatabasePath() const
{
    return LibraryFolder() + QStringLiteral("/ProductLibrary.db3");
}

QString LocalLibraryFixture::TimeStampPath() const
{
    return LibraryFolder() + QStringLiteral("/time.txt");
}

// Runs a script of one or more statements on a connection of its own, creating the database file
// if there is none. SQLite stops at the first statement that fails.
void LocalLibraryFixture::ExecuteSql(const QByteArray& sqlScript)
{
    MakeLibraryFolder();
    sqlite3* database = nullptr;
    const QByteArray path = DatabasePath().toUtf8(); // sqlite3_open takes UTF-8 everywhere
    if (sqlite3_open(path.constData(), &database) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it has to be closed all the
        // same.
        sqlite3_close(database);
        throw std::runtime_error("cannot create test database " + path.toStdString());
    }
    char* error = nullptr;
    const int result = sqlite3_exec(database, sqlScript.constData(), nullptr, nullptr, &error);
    // Copied because the text belongs to SQLite and is freed on the next line, before it is needed
    // for the exception.
    const std::string errorText = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(database);
    // Recorded before the result is looked at: statements ahead of a failing one may already have
    // changed the file, and the destructor would otherwise report that as a change by the code
    // under test.
    RecordDatabase();
    if (result != SQLITE_OK) {
        throw std::runtime_error("test script failed: " + errorText);
    }
}

void LocalLibraryFixture::CreateComponentTable()
{
    ExecuteSql("CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT, "
               "PublicCompId TEXT, CategoryCode TEXT);");
}

// The version goes into the statement as raw SQL, so a test can pass NULL or a quoted text as well
// as a number; the other values are quoted. The single call of arg fills all places in one pass,
// so a "%1" inside a name stays as it is. Values go in by position, so the table needs these five
// columns in this order.
void LocalLibraryFixture::AddComponent(const QString& id, const QString& versionSql,
                                       const QString& name, const QString& publicCompId,
                                       const QString& categoryCode)
{
    const QString insert = QStringLiteral("INSERT INTO ComponentId VALUES (%1, %2, %3, %4, %5);")
                               .arg(SqlText(id), versionSql, SqlText(name), SqlText(publicCompId),
                                    SqlText(categoryCode));
    ExecuteSql(insert.toUtf8());
}

// Binds the values with their lengths instead of writing them into a script, so an id with a NUL
// inside is handed over whole. Columns other than the three named get their defaults.
void LocalLibraryFixture::AddComponentBound(const std::wstring& id, int version,
                                            const QString& name)
{
    MakeLibraryFolder();
    sqlite3* database = nullptr;
    const QByteArray path = DatabasePath().toUtf8(); // sqlite3_open takes UTF-8 everywhere
    sqlite3_stmt* statement = nullptr;
    const QByteArray idText = UnitsOf(id).toUtf8();
    const QByteArray nameText = name.toUtf8();
    // The chain stops at the first step that fails, and every outcome then goes through the same
    // cleanup below.
    const bool added = sqlite3_open(path.constData(), &database) == SQLITE_OK
        && sqlite3_prepare_v2(database,
                              "INSERT INTO ComponentId (Id, Version, Name) VALUES (?, ?, ?)", -1,
                              &statement, nullptr)
            == SQLITE_OK
        && sqlite3_bind_text(statement, 1, idText.constData(), static_cast<int>(idText.size()),
                             SQLITE_TRANSIENT)
            == SQLITE_OK
        && sqlite3_bind_int(statement, 2, version) == SQLITE_OK
        && sqlite3_bind_text(statement, 3, nameText.constData(), static_cast<int>(nameText.size()),
                             SQLITE_TRANSIENT)
            == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_DONE;
    // The statement goes first, as sqlite3_close refuses to close a connection that still has one.
    // Finalizing a null statement does nothing, so this also suits a failed open.
    sqlite3_finalize(statement);
    sqlite3_close(database);
    RecordDatabase();
    if (!added) {
        throw std::runtime_error("cannot add a row to " + path.toStdString());
    }
}

// The bytes need not form a valid database, and they replace whatever the file held.
void LocalLibraryFixture::WriteDatabaseBytes(const QByteArray& bytes)
{
    MakeLibraryFolder();
    WriteBytes(DatabasePath(), bytes);
    RecordDatabase();
}

void LocalLibraryFixture::WriteTimeStampBytes(const QByteArray& bytes)
{
    MakeLibraryFolder();
    WriteBytes(TimeStampPath(), bytes);
    m_timeStamp = ExpectedEntry { ExpectedEntry::Kind::File, bytes };
}

// Throws when there is no file to remove. The library folder stays, and the destructor still
// checks it.
void LocalLibraryFixture::RemoveDatabase()
{
    if (!QFile::remove(DatabasePath())) {
        throw std::runtime_error("cannot remove " + DatabasePath().toStdString());
    }
    m_database = ExpectedEntry {};
}

void LocalLibraryFixture::MakeLibraryFolder()
{
    if (!QDir().mkpath(LibraryFolder())) {
        throw std::runtime_error("cannot create " + LibraryFolder().toStdString());
    }
    // Set only once the folder exists; from then on the destructor makes its full check instead of
    // expecting no folder at all.
    m_wroteAnything = true;
}

// Needs the path to be free: a folder cannot be made where a database file was already written.
void LocalLibraryFixture::MakeDatabaseAFolder()
{
    MakeLibraryFolder();
    QDir().mkpath(DatabasePath());
    m_database = ExpectedEntry { ExpectedEntry::Kind::Folder, QByteArray() };
}

void LocalLibraryFixture::MakeTimeStampAFolder()
{
    MakeLibraryFolder();
    QDir().mkpath(TimeStampPath());
    m_timeStamp = ExpectedEntry { ExpectedEntry::Kind::Folder, QByteArray() };
}

#ifdef Q_OS_UNIX
void LocalLibraryFixture::MakeTimeStampAFifo()
{
    MakeLibraryFolder();
    // Fails, and so throws, if the path is already taken.
    if (::mkfifo(QFile::encodeName(TimeStampPath()).constData(), 0600) != 0) {
        throw std::runtime_error("cannot create a FIFO at " + TimeStampPath().toStdString());
    }
    m_timeStamp = ExpectedEntry { ExpectedEntry::Kind::Fifo, QByteArray() };
}
#endif

// For a test in which something other than this fixture writes to the database: the file's present
// bytes become the expected ones. Only the database file itself is read, so a file left beside it
// still fails the destructor's listing.
void LocalLibraryFixture::AdoptDatabaseChanges()
{
    RecordDatabase();
}

QByteArray LocalLibraryFixture::ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

// Reads the file back, as the bytes SQLite writes are not known beforehand.
void LocalLibraryFixture::RecordDatabase()
{
    m_database = ExpectedEntry { ExpectedEntry::Kind::File, ReadBytes(DatabasePath()) };
}

void LocalLibraryFixture::CheckEntry(const QString& path, const ExpectedEntry& expected) const
{
    const QFileInfo entry(path);
    switch (expected.kind) {
    case ExpectedEntry::Kind::Absent:
        EXPECT_FALSE(entry.exists()) << path.toStdString() << " appeared";
        break;
    case ExpectedEntry::Kind::Folder:
        EXPECT_TRUE(entry.isDir()) << path.toStdString();
        break;
    case ExpectedEntry::Kind::Fifo:
        // Judged by what it is not, without opening it, since opening a pipe to read could block.
        EXPECT_TRUE(entry.exists() && !entry.isFile() && !entry.isDir()) << path.toStdString();
        break;
    case ExpectedEntry::Kind::File:
        // ASSERT_TRUE leaves the function on failure, so ReadBytes is not called for a missing
        // file; its exception would escape from the destructor and end the whole test program.
        ASSERT_TRUE(entry.isFile()) << path.toStdString() << " went away";
        EXPECT_TRUE(ReadBytes(path) == expected.bytes) << path.toStdString() << " was changed";
        break;
    }
}

void LocalLibraryFixture::WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncating keeps the tail of a longer earlier content from surviving, and a short write
    // counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// Doubles each single quote, as SQL asks for inside a literal: it's becomes 'it''s'.
QString SqlText(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace zemvo::test
