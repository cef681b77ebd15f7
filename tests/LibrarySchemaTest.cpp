// What a library writer must keep to: how the declared column types decide what the lookup finds
// and which row is the newest. docs/behaviour.md's schema section states these cases.

#include "LocalLibraryFixture.h"
#include "TestAppData.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <gtest/gtest.h>

#include <climits>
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

struct StoredVersionCase
{
    ZEMVO_PRINT_CASE_BY_NAME(StoredVersionCase)
    const char* name;
    QByteArray versionColumn; // the declaration of Version
    QByteArray storedVersion; // the SQL expression stored
    const wchar_t* storageClass; // what SQLite made of it: typeof(Version)
    int expected;
};

class StoredVersionTest : public ::testing::TestWithParam<StoredVersionCase>
{ };

// Whatever storage class a writer's value ends up in, a number reads as the nearest 32-bit
// version, and anything else as 0.
TEST_P(StoredVersionTest, NumbersReadClampedOtherValuesAsZero)
{
    const StoredVersionCase& c = GetParam();
    LocalLibraryFixture library(UniqueLibraryKey());
    // Name records the storage class, so that each case holds what it says it holds.
    library.ExecuteSql("CREATE TABLE ComponentId (Id TEXT, " + c.versionColumn
                       + ", Name TEXT);"
                         "INSERT INTO ComponentId (Id, Version) VALUES ('a', "
                       + c.storedVersion
                       + ");"
                         "UPDATE ComponentId SET Name = typeof(Version);");

    const auto component
        = qorv::ZemvoLocalDbService::Get()->GetComponentOfMaxVersion(library.Key(), L"a");

    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Name, c.storageClass);
    EXPECT_EQ(component->Version, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    LibrarySchemaTest, StoredVersionTest,
    ::testing::Values(
        StoredVersionCase { "Integer", "Version", "42", L"integer", 42 },
        StoredVersionCase { "IntegerInt64Max", "Version", "9223372036854775807", L"integer",
                            INT_MAX },
        StoredVersionCase { "IntegerInt64Min", "Version", "-9223372036854775808", L"integer",
                            INT_MIN },
        StoredVersionCase { "RealRoundsUp", "Version", "2.6", L"real", 3 },
        StoredVersionCase { "NegativeRealRoundsDown", "Version", "-2.6", L"real", -3 },
        // Halves away from zero with Qt 5 and Qt 6 alike.
        StoredVersionCase { "RealHalf", "Version", "2.5", L"real", 3 },
        StoredVersionCase { "NegativeRealHalf", "Version", "-2.5", L"real", -3 },
        // Exactly: the double just below one half is no half, on every platform.
        StoredVersionCase { "RealJustBelowHalf", "Version", "0.49999999999999994", L"real", 0 },
        StoredVersionCase { "NegativeRealJustBelowHalf", "Version", "-0.49999999999999994", L"real",
                            0 },
        StoredVersionCase { "RealHalfRoundsToTheTop", "Version", "2147483646.5", L"real", INT_MAX },
        StoredVersionCase { "NegativeRealHalfRoundsToTheBottom", "Version", "-2147483647.5",
                            L"real", INT_MIN },
        StoredVersionCase { "RealBeyond64Bits", "Version", "1e30", L"real", INT_MAX },
        StoredVersionCase { "IntegerColumnTextBeyond64Bits", "Version INTEGER",
                            "'9223372036854775808'", L"real", INT_MAX },
        StoredVersionCase { "Text", "Version TEXT", "' 42 '", L"text", 42 },
        StoredVersionCase { "TextInt64Max", "Version TEXT", "'9223372036854775807'", L"text",
                            INT_MAX },
        StoredVersionCase { "TextBeyond64Bits", "Version TEXT", "'9223372036854775808'", L"text",
                            INT_MAX },
        StoredVersionCase { "NegativeTextBeyond64Bits", "Version TEXT", "'-9223372036854775809'",
                            L"text", INT_MIN },
        StoredVersionCase { "UntypedTextFarBeyond64Bits", "Version",
                            "'  +000123456789012345678901234567890\t'", L"text", INT_MAX },
        StoredVersionCase { "BlobColumnTextBeyond64Bits", "Version BLOB", "'-99999999999999999999'",
                            L"text", INT_MIN },
        // Numerals only: what else a text holds makes it no number, however large.
        StoredVersionCase { "TextBeyond64BitsThenLetter", "Version TEXT", "'99999999999999999999x'",
                            L"text", 0 },
        StoredVersionCase { "TextSignApartBeyond64Bits", "Version TEXT", "'- 99999999999999999999'",
                            L"text", 0 },
        StoredVersionCase { "TextDecimals", "Version TEXT", "'3.0'", L"text", 0 },
        StoredVersionCase { "TextExponent", "Version TEXT", "'1e3'", L"text", 0 },
        StoredVersionCase { "TextHexadecimal", "Version TEXT", "'0x10'", L"text", 0 },
        StoredVersionCase { "TextFullWidthDigits", "Version TEXT", "'\xef\xbc\x94\xef\xbc\x92'",
                            L"text", 0 },
        // A NUL ends the numeral, as in the time stamp.
        StoredVersionCase { "TextNulEndsTheNumeral", "Version TEXT", "'42' || char(0) || 'x'",
                            L"text", 42 },
        StoredVersionCase { "TextNulEndsTheNumeralBeyond64Bits", "Version TEXT",
                            "'99999999999999999999' || char(0) || '1'", L"text", INT_MAX },
        StoredVersionCase { "Blob", "Version BLOB", "X'3432'", L"blob", 42 },
        StoredVersionCase { "BlobBeyond64Bits", "Version", "CAST('9223372036854775808' AS BLOB)",
                            L"blob", INT_MAX },
        StoredVersionCase { "NegativeBlobBeyond64Bits", "Version",
                            "CAST('-9223372036854775809' AS BLOB)", L"blob", INT_MIN },
        // A NUL ends a blob's numeral as it ends a text's.
        StoredVersionCase { "BlobNulEndsTheNumeral", "Version", "X'3500'", L"blob", 5 },
        StoredVersionCase { "BlobNulEndsTheNumeralBeyond64Bits", "Version",
                            "X'39393939393939393939393939393939393939390031'", L"blob", INT_MAX },
        StoredVersionCase { "BlobNotANumeral", "Version", "X'00FF'", L"blob", 0 },
        StoredVersionCase { "Null", "Version INTEGER", "NULL", L"null", 0 }),
    zemvo::test::CaseName());

struct StoredTextCase
{
    ZEMVO_PRINT_CASE_BY_NAME(StoredTextCase)
    const char* name;
    QByteArray storedText; // the SQL expression stored in the Name and CategoryCode columns
    const wchar_t* storageClass; // what SQLite made of it: typeof(Name)
    std::wstring expected;
    QByteArray columnType = "TEXT"; // the declared type of Name and CategoryCode
};

class StoredTextTest : public ::testing::TestWithParam<StoredTextCase>
{ };

// A text column may hold a blob, which Qt's driver hands over as bytes: it reads as the text
// those bytes spell in UTF-8, all of them, as a text reads, with Qt 5 and Qt 6 alike. A number
// in a TEXT column SQLite stores as its own text of it; a column without a type keeps the number,
// which reads as Qt writes it.
TEST_P(StoredTextTest, ValuesInTextColumnsReadAsText)
{
    const StoredTextCase& c = GetParam();
    LocalLibraryFixture library(UniqueLibraryKey());
    library.ExecuteSql("CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name " + c.columnType
                       + ", PublicCompId TEXT, CategoryCode " + c.columnType + ");");
    library.ExecuteSql("INSERT INTO ComponentId VALUES ('a', 1, " + c.storedText + ", NULL, "
                       + c.storedText
                       + ");"
                         "UPDATE ComponentId SET PublicCompId = typeof(Name);");

    const auto component
        = qorv::ZemvoLocalDbService::Get()->GetComponentOfMaxVersion(library.Key(), L"a");

    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->PublicCompId, c.storageClass);
    EXPECT_EQ(component->Name, c.expected);
    EXPECT_EQ(component->CategoryCode, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    LibrarySchemaTest, StoredTextTest,
    ::testing::Values(
        StoredTextCase { "TextWithNul", "'A' || char(0) || 'BC'", L"text", { L"A\0BC", 4 } },
        StoredTextCase { "BlobWithNul", "X'41004243'", L"blob", { L"A\0BC", 4 } },
        StoredTextCase { "BlobBeyondAscii", "X'E5908D20C3B6'", L"blob", L"\u540D \u00F6" },
        // Every mark is kept, the first one included, as in a text.
        StoredTextCase { "BlobBeginningWithMarks", "X'EFBBBFEFBBBF63'", L"blob", L"\uFEFF\uFEFFc" },
        StoredTextCase { "BlobNotUtf8", "X'FF41'", L"blob", L"\uFFFDA" },
        // Qt's decoder gives one U+FFFD for each byte of a sequence cut off.
        StoredTextCase { "BlobCutOffSequence", "X'41E282'", L"blob", L"A\uFFFD\uFFFD" },
        StoredTextCase { "BlobNoncharacter", "X'EFBFBE'", L"blob", L"\uFFFE" },
        StoredTextCase { "TextColumnReal", "123456789.0", L"text", L"123456789.0" },
        StoredTextCase { "TextColumnLargeReal", "1e20", L"text", L"1.0e+20" },
        StoredTextCase { "UntypedColumnReal", "123456789.0", L"real", L"123456789", "" },
        StoredTextCase { "UntypedColumnLargeReal", "1e20", L"real", L"1e+20", "" },
        StoredTextCase { "UntypedColumnInteger", "9007199254740993", L"integer",
                         L"9007199254740993", "" }),
    zemvo::test::CaseName());

} // namespace
