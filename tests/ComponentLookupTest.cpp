/*
 * Runs GetComponentOfMaxVersion against real SQLite files and checks both the record that comes
 * back and what the lookup leaves behind. A test makes a library under a fresh key, fills its
 * ComponentId table through the fixture, asks the service for an id and then looks at the fields,
 * at Qt's connection registry or at the disk. The key ties these together: it finds the library
 * and is also the name of the QSqlDatabase connection, which stays registered, but closed, after a
 * lookup. As the whole process shares that registry, a reused key could meet the connection of an
 * earlier test.
 */
#include "LocalLibraryFixture.h"
#include "QtMessageGuard.h"
#include "ServiceUnderTest.h"
#include "TestAppData.h"

#include <ZemvoInternal/SqliteUri.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

using zemvo::test::LocalLibraryFixture;
using zemvo::test::Service;
using zemvo::test::UniqueLibraryKey;

namespace {

// The bare key, with no prefix, is the connection's name, so the tests find by it both the
// service's connection and one that a host added beforehand.
QString ConnectionName(const LocalLibraryFixture& library)
{
    return QString::fromStdWString(library.Key());
}

// The database name of the service's connection to the library: its path as a URI that never
// creates the file.
QString DatabaseName(const LocalLibraryFixture& library)
{
    // The parameters are part of the string, so a comparison with databaseName() covers the whole
    // URI and not just the path.
    return qorv::SqliteUri::FromPath(library.DatabasePath(),
                                     qorv::SqliteUri::ReadWriteParameters());
}

// False for a closed connection and also for a name that is not registered; a test that has to
// tell the two apart asks QSqlDatabase::contains as well.
bool IsConnectionOpen(const LocalLibraryFixture& library)
{
    // Without the false argument, database() would open the connection itself and so change the
    // state it is asked about.
    return QSqlDatabase::database(ConnectionName(library), false).isOpen();
}

// The highest version is stored between the two others, so taking the first or the last row would
// fail. Id 8 has version 9, above the 3 of id 7, and would win if the maximum were taken over the
// whole table.
TEST(ComponentLookupTest, ReturnsTheRowWithTheHighestVersion)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    library.CreateComponentTable();
    library.AddComponent(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("one"),
                         QStringLiteral("P1"), QStringLiteral("C1"));
    library.AddComponent(QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("three"),
                         QStringLiteral("P3"), QStringLiteral("C3"));
    library.AddComponent(QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("two"),
                         QStringLiteral("P2"), QStringLiteral("C2"));
    library.AddComponent(QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("other"),
                         QStringLiteral("P9"), QStringLiteral("C9"));

    const auto component = Service()->GetComponentOfMaxVersion(library.Key(), L"7");

    // An ASSERT, since a null record has to end the test before the lines below dereference it.
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Id, L"7");
    EXPECT_EQ(component->Version, 3);
    EXPECT_EQ(component->Name, L"three");
    EXPECT_EQ(component->PublicCompId, L"P3");
    EXPECT_EQ(component->CategoryCode, L"C3");
    EXPECT_FALSE(IsConnectionOpen(library));
}

// SQLite makes the -wal and -shm files of a WAL library while the lookup reads it and removes
// them when it closes; the fixture checks that the folder is left as it was, bytes and all.
TEST(ComponentLookupTest, WalLibraryAtRestIsLeftAsFound)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    // SQLite keeps the WAL mode in the database file, so the service's connection meets a WAL
    // library without setting the mode itself.
    library.ExecuteSql("PRAGMA journal_mode = WAL;"
                       "CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT,"
                       " PublicCompId TEXT, CategoryCode TEXT);"
                       "INSERT INTO ComponentId VALUES ('7', 4, 'wal', 'P', 'C');");

    const auto component = Service()->GetComponentOfMaxVersion(library.Key(), L"7");

    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Version, 4);
    EXPECT_EQ(component->Name, L"wal");
}

// The caller writes into its record and asks again: a record kept and handed out twice would bring
// the changed name back.
TEST(ComponentLookupTest, EachCallGivesTheCallerARecordOfItsOwn)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    library.CreateComponentTable();
    library.AddComponent(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("n"),
                         QStringLiteral("p"), QStringLiteral("c"));

    const auto first = Service()->GetComponentOfMaxVersion(library.Key(), L"7");
    ASSERT_NE(first, nullptr);
    first->Name = L"changed by the caller";
    const auto second = Service()->GetComponentOfMaxVersion(library.Key(), L"7");

    ASSERT_NE(second, nullptr);
    // Compares the two pointers, not what the records hold.
    EXPECT_NE(first, second);
    EXPECT_EQ(second->Name, L"n");
    // A count of 1 means that no other shared_ptr, in the service or elsewhere, still holds the
    // record.
    EXPECT_EQ(first.use_count(), 1);
}

// The key, the id and the fields are converted separately between std::wstring, QString and
// SQLite's text, so the test puts text beyond ASCII into each of them.
TEST(ComponentLookupTest, TextRoundTripsBeyondAscii)
{
    LocalLibraryFixture library(UniqueLibraryKey(L"键-ключ"));
    library.CreateComponentTable();
    // U+1F600 is beyond 16 bits: it is a surrogate pair in a QString and in the wchar_t of
    // Windows, but a single unit where wchar_t has 32 bits. A conversion that copied unit by unit
    // would break it there.
    const QString id = QStringLiteral(u"组件-Ω-\U0001F600");
    library.AddComponent(id, QStringLiteral("4"), QStringLiteral(u"名称 Größe"),
                         QStringLiteral(u"公共"), QStringLiteral(u"类别"));

    const auto component = Service()->GetComponentOfMaxVersion(library.Key(), id.toStdWString());

    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Id, id.toStdWString());
    EXPECT_EQ(component->Name, L"名称 Größe");
    EXPECT_EQ(component->PublicCompId, L"公共");
    EXPECT_EQ(component->CategoryCode, L"类别");
}

// Values the table holds that are not what the record expects still give a record.
TEST(ComponentLookupTest, UnusableValuesGiveEmptyFields)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    // Version is declared without a type, so SQLite stores the text and the integer as they are
    // given. Extra is a column the record has no field for, and it must not disturb the others.
    library.ExecuteSql("CREATE TABLE ComponentId (Id TEXT, Version, Name TEXT, PublicCompId TEXT,"
                       " CategoryCode TEXT, Extra TEXT);"
                       "INSERT INTO ComponentId VALUES ('text', 'abc', 'n', 'p', 'c', 'x');"
                       "INSERT INTO ComponentId VALUES ('null', 2, NULL, NULL, NULL, NULL);");

    const auto textVersion = Service()->GetComponentOfMaxVersion(library.Key(), L"text");
    ASSERT_NE(textVersion, nullptr);
    // 'abc' does not read as a number and gives 0, and the row's other fields are still filled.
    EXPECT_EQ(textVersion->Version, 0);
    EXPECT_EQ(textVersion->Name, L"n");

    const auto nulls = Service()->GetComponentOfMaxVersion(library.Key(), L"null");
    ASSERT_NE(nulls, nullptr);
    // The NULLs cost their own fields alone: the version beside them is read as stored.
    EXPECT_EQ(nulls->Version, 2);
    EXPECT_EQ(nulls->Name, L"");
    EXPECT_EQ(nulls->PublicCompId, L"");
    EXPECT_EQ(nulls->CategoryCode, L"");
}

// The record holds 32 bits; a stored version beyond them reads as the nearest value it can
// hold, never wrapped round into a smaller or negative one.
TEST(ComponentLookupTest, VersionsBeyond32BitsReadAsTheNearestInRange)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    // With no type declared for Version, the values keep the kind they are written with: 'f' is
    // text, 'h' to 'l' are reals and the rest are integers. An INTEGER column would turn
    // '4294967297' and 12.0 into integers before the lookup read them, and those two conversions
    // would go untested.
    library.ExecuteSql("CREATE TABLE ComponentId (Id TEXT, Version, Name TEXT);"
                       "INSERT INTO ComponentId VALUES ('a', 2147483648, '');"
                       "INSERT INTO ComponentId VALUES ('b', 4294967297, '');"
                       "INSERT INTO ComponentId VALUES ('c', 9223372036854775807, '');"
                       "INSERT INTO ComponentId VALUES ('d', -2147483649, '');"
                       "INSERT INTO ComponentId VALUES ('e', -9223372036854775808, '');"
                       "INSERT INTO ComponentId VALUES ('f', '4294967297', '');"
                       "INSERT INTO ComponentId VALUES ('g', 2147483647, '');"
                       "INSERT INTO ComponentId VALUES ('h', 1e30, '');"
                       "INSERT INTO ComponentId VALUES ('i', -1e30, '');"
                       "INSERT INTO ComponentId VALUES ('j', 2147483648.5, '');"
                       "INSERT INTO ComponentId VALUES ('k', -2147483649.5, '');"
                       "INSERT INTO ComponentId VALUES ('l', 12.0, '');");
    // The limits are 2147483647 and -2147483648, so 'a' and 'd' are one step outside and 'g' is
    // the upper limit itself. 'b' is 2^32 + 1, whose low 32 bits are 1: cut to 32 bits it would
    // read as version 1, where INT_MAX is expected.
    const std::pair<const wchar_t*, int> expected[] = {
        { L"a", INT_MAX }, { L"b", INT_MAX }, { L"c", INT_MAX }, { L"d", INT_MIN },
        { L"e", INT_MIN }, { L"f", INT_MAX }, { L"g", INT_MAX }, { L"h", INT_MAX },
        { L"i", INT_MIN }, { L"j", INT_MAX }, { L"k", INT_MIN }, { L"l", 12 },
    };
    for (const auto& [id, version] : expected) {
        const auto component = Service()->GetComponentOfMaxVersion(library.Key(), id);
        ASSERT_NE(component, nullptr) << id;
        EXPECT_EQ(component->Version, version) << id;
    }
}

// Found by name wherever the table declares them, and whatever the case of the table's and the
// columns' names, as SQLite and QSqlRecord match them.
TEST(ComponentLookupTest, ColumnsAreReadByNameInAnyOrder)
{
    // The second declaration changes the case of the table's name and of the columns the record is
    // read from. Both keep the same column order, because the INSERT below gives its values by
    // position.
    for (const QByteArray& table :
         { QByteArray("ComponentId (CategoryCode TEXT, Extra TEXT, Name "
                      "TEXT, Version INTEGER, PublicCompId TEXT, Id TEXT)"),
           QByteArray("componentid (categoryCODE TEXT, Extra TEXT, name "
                      "TEXT, VERSION INTEGER, PUBLICCOMPID TEXT, id TEXT)") }) {
        SCOPED_TRACE(table.toStdString());
        // Made anew in each round, so the second table gets a library of its own and a key that
        // has no connection yet.
        LocalLibraryFixture library(UniqueLibraryKey());
        library.ExecuteSql("CREATE TABLE " + table
                           + ";"
                             "INSERT INTO ComponentId VALUES ('cat', 'x', 'name', 4, 'pub', '7');");

        const auto component = Service()->GetComponentOfMaxVersion(library.Key(), L"7");

        ASSERT_NE(component, nullptr);
        // The stored values all differ, so a column read by its position instead of its name shows
        // up in one of these fields.
        EXPECT_EQ(component->Id, L"7");
        EXPECT_EQ(component->Version, 4);
        EXPECT_EQ(component->Name, L"name");
        EXPECT_EQ(component->PublicCompId, L"pub");
        EXPECT_EQ(component->CategoryCode, L"cat");
    }
}

// A column that is missing costs its own field and not the record. Version is the exception: the
// query sorts by it, so a table without it gives no record, as the NoVersionColumn case below has
// it.
TEST(ComponentLookupTest, ColumnsTheTableLacksGiveEmptyFields)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    library.ExecuteSql("CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT);"
                       "INSERT INTO ComponentId VALUES ('7', 5, 'only a name');");

    const auto component = Service()->GetComponentOfMaxVersion(library.Key(), L"7");

    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Id, L"7");
    EXPECT_EQ(component->Version, 5);
    EXPECT_EQ(component->Name, L"only a name");
    EXPECT_EQ(component->PublicCompId, L"");
    EXPECT_EQ(component->CategoryCode, L"");
}

// The id is bound as a value: whatever it holds is compared with Id and nothing else.
TEST(ComponentLookupTest, IdIsOnlyEverComparedWithTheIdColumn)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    library.CreateComponentTable();
    // The ids hold characters that mean something to SQL, to a placeholder or to QString::arg.
    // Pasted into the query's text, the second one would read Id = '7' OR '1'='1', which is true
    // for all six rows, and the answer would be version 6 instead of 2.
    const QString storedIds[] = {
        QStringLiteral("7"),
        QStringLiteral("7' OR '1'='1"),
        QStringLiteral("x'; DROP TABLE ComponentId; --"),
        QStringLiteral("\"7\""),
        QStringLiteral("%1"),
        QStringLiteral("?"),
    };
    int version = 0;
    for (const QString& id : storedIds) {
        // Versions run from 1 to 6 in the order of the array and Name repeats the id, so a wrong
        // row shows in both fields.
        library.AddComponent(id, QString::number(++version), id, QString(), QString());
    }

    // Counted again from 0, so that the second pass expects for each id the version the first pass
    // stored.
    version = 0;
    for (const QString& id : storedIds) {
        SCOPED_TRACE(id.toStdString());
        const auto component
            = Service()->GetComponentOfMaxVersion(library.Key(), id.toStdWString());
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->Name, id.toStdWString());
        EXPECT_EQ(component->Version, ++version);
    }
    // None of these is stored. The first two would match rows if they were read as SQL, * and % if
    // they were taken as patterns, and "7 " if trailing spaces were ignored.
    const wchar_t* unknownIds[] = { L"8' OR '1'='1", L"' OR 1=1 --", L"*", L"%", L"7 ", L"" };
    for (const wchar_t* id : unknownIds) {
        EXPECT_EQ(Service()->GetComponentOfMaxVersion(library.Key(), id), nullptr);
    }
}

TEST(ComponentLookupTest, KeyIsUsedAsTheFolderNameUnchanged)
{
    // If the path were put together with chained QString::arg calls, a %1 inside the key could be
    // taken for a place to fill. The backslash separates folders on Windows and is an ordinary
    // character of a name on POSIX.
    const std::wstring key = UniqueLibraryKey(L"k%1%2\\%3");
    LocalLibraryFixture library(key);
    library.CreateComponentTable();
    library.AddComponent(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("n"),
                         QStringLiteral("p"), QStringLiteral("c"));

    EXPECT_NE(Service()->GetComponentOfMaxVersion(key, L"7"), nullptr);
    EXPECT_EQ(QSqlDatabase::database(ConnectionName(library), false).databaseName(),
              DatabaseName(library));
}

// Both libraries hold an id 7, with different names, so a second lookup that went through the
// first key's connection would return the wrong row.
TEST(ComponentLookupTest, TwoKeysReadTwoFilesThroughTwoConnections)
{
    LocalLibraryFixture first(UniqueLibraryKey());
    LocalLibraryFixture second(UniqueLibraryKey());
    first.CreateComponentTable();
    second.CreateComponentTable();
    first.AddComponent(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("first"), QString(),
                       QString());
    second.AddComponent(QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("second"),
                        QString(), QString());

    const auto fromFirst = Service()->GetComponentOfMaxVersion(first.Key(), L"7");
    const auto fromSecond = Service()->GetComponentOfMaxVersion(second.Key(), L"7");

    ASSERT_NE(fromFirst, nullptr);
    ASSERT_NE(fromSecond, nullptr);
    EXPECT_EQ(fromFirst->Name, L"first");
    EXPECT_EQ(fromSecond->Name, L"second");
    // Checked after both lookups: the second one must not have pointed the first key's connection
    // at its own file.
    EXPECT_EQ(QSqlDatabase::database(ConnectionName(first), false).databaseName(),
              DatabaseName(first));
    EXPECT_EQ(QSqlDatabase::database(ConnectionName(second), false).databaseName(),
              DatabaseName(second));
}

TEST(ComponentLookupTest, RegistersOneConnectionPerKeyThatNeverCreatesTheFile)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    library.CreateComponentTable();
    library.AddComponent(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("n"),
                         QStringLiteral("p"), QStringLiteral("c"));
    // The key has to be unknown to Qt at this point, or the count below could not show that the
    // lookup adds its connection.
    ASSERT_FALSE(QSqlDatabase::contains(ConnectionName(library)));
    // The registry belongs to the whole process, so the test compares with a count taken
    // beforehand instead of expecting a fixed number.
    const int connectionsBefore = QSqlDatabase::connectionNames().size();

    ASSERT_NE(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);

    ASSERT_TRUE(QSqlDatabase::contains(ConnectionName(library)));
    const QSqlDatabase connection = QSqlDatabase::database(ConnectionName(library), false);
    EXPECT_EQ(connection.driverName(), QStringLiteral("QSQLITE"));
    EXPECT_EQ(connection.databaseName(), DatabaseName(library));
    // This option has Qt's driver open the database name as a URI, which is what lets the URI's
    // parameters take effect.
    EXPECT_EQ(connection.connectOptions(), QStringLiteral("QSQLITE_OPEN_URI"));
    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), connectionsBefore + 1);

    // One lookup that finds a row and one that finds none, both under a key that is registered by
    // now: neither may add a connection, and the last must close it although it found nothing.
    ASSERT_NE(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);
    EXPECT_EQ(Service()->GetComponentOfMaxVersion(library.Key(), L"none"), nullptr);
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), connectionsBefore + 1);
    EXPECT_FALSE(IsConnectionOpen(library));
}

// A connection the host added under the key's name to the key's own file, named by its plain
// path, is the key's library: read, and left registered as the host made it.
TEST(ComponentLookupTest, HostsConnectionToTheKeysFileByItsPathIsRead)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    library.CreateComponentTable();
    library.AddComponent(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("n"),
                         QStringLiteral("p"), QStringLiteral("c"));
    // The QSqlDatabase returned here is a handle to the registered connection, so the name set on
    // this temporary stays with the connection after the statement.
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName(library))
        .setDatabaseName(library.DatabasePath());

    EXPECT_NE(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);

    const QSqlDatabase host = QSqlDatabase::database(ConnectionName(library), false);
    // Still the plain path and no options: the lookup has not rewritten the host's connection into
    // the URI form it registers itself.
    EXPECT_EQ(host.databaseName(), library.DatabasePath());
    EXPECT_EQ(host.connectOptions(), QString());
}

// Covers both ways for the file to be missing: with no library folder, and with a folder that is
// empty.
TEST(ComponentLookupTest, MissingDatabaseAddsNoConnectionAndCreatesNothing)
{
    LocalLibraryFixture noFolder(UniqueLibraryKey());
    LocalLibraryFixture emptyFolder(UniqueLibraryKey());
    emptyFolder.MakeLibraryFolder();

    // Pointers, because a list of the fixtures themselves would have to copy them.
    for (const LocalLibraryFixture* library : { &noFolder, &emptyFolder }) {
        EXPECT_EQ(Service()->GetComponentOfMaxVersion(library->Key(), L"7"), nullptr);
        // A missing file has to be noticed before a connection is registered, or each unknown key
        // would leave one behind.
        EXPECT_FALSE(QSqlDatabase::contains(ConnectionName(*library)));
        EXPECT_FALSE(QFileInfo::exists(library->DatabasePath()));
    }
    // The fixtures check, as they go, that no folder and no file appeared.
}

TEST(ComponentLookupTest, DatabaseDeletedAfterUseIsNotFoundAndNotRecreated)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    library.CreateComponentTable();
    library.AddComponent(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("n"),
                         QStringLiteral("p"), QStringLiteral("c"));
    // This lookup registers the connection; the steps below depend on its outliving the file.
    ASSERT_NE(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);

    library.RemoveDatabase();

    EXPECT_EQ(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);
    // Unlike a key whose file was missing from the start, this one keeps the connection of its
    // earlier lookup.
    EXPECT_TRUE(QSqlDatabase::contains(ConnectionName(library)));
    EXPECT_FALSE(QFileInfo::exists(library.DatabasePath()));

    // Gone between the lookup's check and its open, as under a sync: the key's connection
    // itself does not create the file either.
    QSqlDatabase connection = QSqlDatabase::database(ConnectionName(library), false);
    EXPECT_FALSE(connection.open());
    // The driver may report an extended code, which holds the primary one in its low 8 bits:
    // SQLITE_CANTOPEN_ISDIR, 526, gives 526 & 255 = 14.
    EXPECT_EQ(connection.lastError().nativeErrorCode().toInt() & 0xff, 14); // SQLITE_CANTOPEN
    EXPECT_FALSE(QFileInfo::exists(library.DatabasePath()));
}

// One state of the database path from which the lookup cannot get a row for id 7.
struct UnusableDatabaseCase
{
    ZEMVO_PRINT_CASE_BY_NAME(UnusableDatabaseCase)
    const char* name;
    // Brings the library into that state before the first lookup.
    std::function<void(LocalLibraryFixture&)> prepare;
    const char* expectedQtWarning = nullptr; ///< Qt's own, when it warns
};

class UnusableDatabaseTest : public ::testing::TestWithParam<UnusableDatabaseCase>
{ };

// Whatever stands at the database path, a lookup that cannot read a row finds nothing, leaves
// the file as it was and leaves the connection closed.
TEST_P(UnusableDatabaseTest, FindsNothingAndLeavesTheFileAlone)
{
    LocalLibraryFixture library(UniqueLibraryKey());
    GetParam().prepare(library);
    // Optional, so that the guard exists just for a case that names a warning. It is set up after
    // prepare and lives to the end of the test, so it spans both lookups.
    std::optional<zemvo::test::ExpectedQtWarning> warning;
    if (GetParam().expectedQtWarning) {
        warning.emplace(QString::fromUtf8(GetParam().expectedQtWarning));
    }

    // Asked twice because the first lookup may register a connection that the second then meets;
    // the answer must be the same either way.
    EXPECT_EQ(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);
    EXPECT_EQ(Service()->GetComponentOfMaxVersion(library.Key(), L"7"), nullptr);

    // Holds as well when no connection was registered at all.
    EXPECT_FALSE(IsConnectionOpen(library));
    // The fixture checks that the file and its folder hold what they held before.
}

// The cases stop a lookup at different points. With NoMatchingRow the query runs and returns
// nothing; with NoComponentTable, NoVersionColumn and EmptyFile there is a database but the query
// cannot run; the remaining ones offer no database that can be read.
INSTANTIATE_TEST_SUITE_P(
    ComponentLookupTest, UnusableDatabaseTest,
    ::testing::Values(
        UnusableDatabaseCase { "NoMatchingRow",
                               [](LocalLibraryFixture& library) {
                                   library.CreateComponentTable();
                                   library.AddComponent(QStringLiteral("8"), QStringLiteral("1"),
                                                        QString(), QString(), QString());
                               } },
        UnusableDatabaseCase { "NoComponentTable",
                               [](LocalLibraryFixture& library) {
                                   // The row with id 7 is in another table, so a lookup that is
                                   // not tied to ComponentId would find it.
                                   library.ExecuteSql(
                                       "CREATE TABLE Other (Id TEXT, Version INTEGER);"
                                       "INSERT INTO Other VALUES ('7', 1);");
                               } },
        UnusableDatabaseCase { "NoVersionColumn",
                               [](LocalLibraryFixture& library) {
                                   library.ExecuteSql(
                                       "CREATE TABLE ComponentId (Id TEXT, Name TEXT);"
                                       "INSERT INTO ComponentId VALUES ('7', 'n');");
                                   // Without Version the query cannot sort, so it does not run at
                                   // all.
                               } },
        UnusableDatabaseCase { "EmptyFile",
                               [](LocalLibraryFixture& library) {
                                   // SQLite takes a file of zero bytes for an empty database, so
                                   // opening it succeeds and it is the query that fails, for want
                                   // of the table.
                                   library.WriteDatabaseBytes(QByteArray());
                               } },
        UnusableDatabaseCase { "NotSqlite",
                               [](LocalLibraryFixture& library) {
                                   // The bytes lack the signature a SQLite file starts with.
                                   // SQLite reads the file when it first needs it, so the error
                                   // can come with the query and not with the open.
                                   library.WriteDatabaseBytes(QByteArray(4096, 'x'));
                               } },
        UnusableDatabaseCase {
            "TruncatedSqlite",
            [](LocalLibraryFixture& library) {
                library.CreateComponentTable();
                library.AddComponent(QStringLiteral("7"), QStringLiteral("1"), QString(), QString(),
                                     QString());
                // SQLite's file header is 100 bytes long, so what is left still has the right
                // signature, but the schema and the row behind it are gone.
                library.WriteDatabaseBytes(
                    LocalLibraryFixture::ReadBytes(library.DatabasePath()).left(100));
            } },
        UnusableDatabaseCase { "PathIsAFolder",
                               [](LocalLibraryFixture& library) {
                                   // Something does exist at the path, so a check for existence
                                   // alone would let the lookup go on to an open that cannot
                                   // succeed.
                                   library.MakeDatabaseAFolder();
                               } }),
    zemvo::test::CaseName());

} // namespace
