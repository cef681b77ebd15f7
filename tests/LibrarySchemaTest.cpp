// What a library writer must keep to: how the declared column types decide what the lookup finds
// and which row is the newest. docs/behaviour.md's schema section states these cases.

#include "LocalLibraryFixture.h"
#include "TestAppData.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <gtest/gtest.h>

#include <string>

using zemvo::test::LocalLibraryFixture;
using zemvo::test::UniqueLibraryKey;

namespace {

struct IdCase
{
    ZEMVO_PRINT_CASE_BY_NAME(IdCase)
    const char* name;
    QByteArray idColumn; // the declaration of Id
    QByteArray storedId; // the SQL literal stored
    bool foundBy7; // whether L"7" finds the row
};

class IdColumnTest : public ::testing::TestWithParam<IdCase>
{ };

// The id is handed to SQLite as text: whether a stored number matches depends on the column's
// type affinity, as SQLite compares a value with a column.
TEST_P(IdColumnTest, IdIsComparedAsText)
{
    const IdCase& c = GetParam();
    LocalLibraryFixture library(UniqueLibraryKey());
    library.ExecuteSql("CREATE TABLE ComponentId (" + c.idColumn
                       + ", Version INTEGER, Name TEXT);"
                         "INSERT INTO ComponentId VALUES ("
                       + c.storedId + ", 3, 'n');");

    const auto component
        = qorv::ZemvoLocalDbService::Get()->GetComponentOfMaxVersion(library.Key(), L"7");

    if (c.foundBy7) {
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->Id, L"7");
        EXPECT_EQ(component->Version, 3);
    } else {
        EXPECT_EQ(component, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    LibrarySchemaTest, IdColumnTest,
    ::testing::Values(IdCase { "TextColumnText", "Id TEXT", "'7'", true },
                      // TEXT affinity stores the number as the text '7'.
                      IdCase { "TextColumnInteger", "Id TEXT", "7", true },
                      IdCase { "UntypedColumnText", "Id", "'7'", true },
                      // No affinity: the integer 7 stays an integer, never equal to a text.
                      IdCase { "UntypedColumnInteger", "Id", "7", false },
                      IdCase { "BlobColumnInteger", "Id BLOB", "7", false },
                      // Numeric affinity turns the text it is compared with into a number.
                      IdCase { "IntegerColumnInteger", "Id INTEGER", "7", true },
                      IdCase { "TextColumnPadded", "Id TEXT", "'07'", false }));

struct VersionCase
{
    ZEMVO_PRINT_CASE_BY_NAME(VersionCase)
    const char* name;
    QByteArray versionColumn; // the declaration of Version
    QByteArray firstVersion; // SQL literals of the two rows' versions
    QByteArray secondVersion;
    const wchar_t* newestName; // the row found
    int newestVersion;
};

class VersionColumnTest : public ::testing::TestWithParam<VersionCase>
{ };

// The newest row is the one SQLite orders first by Version, descending: integers by value, but
// texts after every number and among themselves letter by letter.
TEST_P(VersionColumnTest, NewestIsByVersionAsStored)
{
    const VersionCase& c = GetParam();
    LocalLibraryFixture library(UniqueLibraryKey());
    library.ExecuteSql("CREATE TABLE ComponentId (Id TEXT, " + c.versionColumn
                       + ", Name TEXT);"
                         "INSERT INTO ComponentId VALUES ('a', "
                       + c.firstVersion
                       + ", 'first');"
                         "INSERT INTO ComponentId VALUES ('a', "
                       + c.secondVersion + ", 'second');");

    const auto component
        = qorv::ZemvoLocalDbService::Get()->GetComponentOfMaxVersion(library.Key(), L"a");

    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Name, c.newestName);
    EXPECT_EQ(component->Version, c.newestVersion);
}

INSTANTIATE_TEST_SUITE_P(
    LibrarySchemaTest, VersionColumnTest,
    ::testing::Values(
        VersionCase { "IntegerColumn", "Version INTEGER", "9", "10", L"second", 10 },
        // INTEGER affinity stores a number written as text as the number.
        VersionCase { "IntegerColumnTextDigits", "Version INTEGER", "'9'", "'10'", L"second", 10 },
        VersionCase { "UntypedColumnTextDigits", "Version", "'9'", "'10'", L"first", 9 },
        VersionCase { "TextColumnDigits", "Version TEXT", "9", "10", L"first", 9 },
        VersionCase { "UntypedTextAboveNumber", "Version", "'2'", "10", L"first", 2 }));

} // namespace
