#include "TestAppData.h"

#include <ZemvoInternal/SqliteUri.h>

#include <QString>

#include <gtest/gtest.h>

namespace {

using qorv::SqliteUri::PathStyle;

struct UriCase
{
    ZEMVO_PRINT_CASE_BY_NAME(UriCase)
    const char* name;
    PathStyle style;
    QString path;
    QString expectedUri;
};

class SqliteUriTest : public ::testing::TestWithParam<UriCase>
{ };

// What SQLite reads as the end of the path or as an escape is escaped, so that it decodes the
// URI back into the path, byte for byte; a Windows path names its drive as SQLite looks for it.
TEST_P(SqliteUriTest, NamesThePathAndOpensItReadWrite)
{
    const UriCase& c = GetParam();
    EXPECT_EQ(qorv::SqliteUri::FromPath(c.path, qorv::SqliteUri::ReadWriteParameters(), c.style),
              c.expectedUri);
}

INSTANTIATE_TEST_SUITE_P(
    SqliteUriTest, SqliteUriTest,
    ::testing::Values(
        UriCase { "PosixAbsolute", PathStyle::Posix,
                  QStringLiteral("/home/u/.local/share/Qorv/k1/ProductLibrary/ProductLibrary.db3"),
                  QStringLiteral("file:///home/u/.local/share/Qorv/k1/ProductLibrary/"
                                 "ProductLibrary.db3?mode=rw") },
        UriCase { "PosixRelativeStaysRelative", PathStyle::Posix, QStringLiteral("data/k/x.db3"),
                  QStringLiteral("file:data/k/x.db3?mode=rw") },
        UriCase { "QueryAndFragmentMarks", PathStyle::Posix, QStringLiteral("/app?data#1/k?x#y"),
                  QStringLiteral("file:///app%3Fdata%231/k%3Fx%23y?mode=rw") },
        UriCase { "PercentSignsAndEscapesLookalikes", PathStyle::Posix,
                  QStringLiteral("/app%20data%/k%41%"),
                  QStringLiteral("file:///app%2520data%25/k%2541%25?mode=rw") },
        UriCase { "Spaces", PathStyle::Posix, QStringLiteral("/app data/k 1"),
                  QStringLiteral("file:///app%20data/k%201?mode=rw") },
        UriCase { "NonAsciiAsUtf8", PathStyle::Posix, QStringLiteral(u"/äpp/键"),
                  QStringLiteral("file:///%C3%A4pp/%E9%94%AE?mode=rw") },
        UriCase { "PosixBackslashIsAName", PathStyle::Posix, QStringLiteral("/app\\data/k"),
                  QStringLiteral("file:///app%5Cdata/k?mode=rw") },
        UriCase { "PosixDoubleSlashIsNoAuthority", PathStyle::Posix, QStringLiteral("//srv/k"),
                  QStringLiteral("file:////srv/k?mode=rw") },
        UriCase {
            "WindowsDrive", PathStyle::Windows,
            QStringLiteral("C:/Users/u/AppData/Local/Qorv/k1/ProductLibrary/ProductLibrary.db3"),
            QStringLiteral("file:///C:/Users/u/AppData/Local/Qorv/k1/ProductLibrary/"
                           "ProductLibrary.db3?mode=rw") },
        UriCase { "WindowsBackslashesAndKey", PathStyle::Windows,
                  QStringLiteral(u"c:\\Users\\u\\AppData\\Local\\Qorv/k 1#é/ProductLibrary"),
                  QStringLiteral("file:///c:/Users/u/AppData/Local/Qorv/k%201%23%C3%A9/"
                                 "ProductLibrary?mode=rw") },
        UriCase { "WindowsUncName", PathStyle::Windows, QStringLiteral("\\\\server\\share\\Qorv/k"),
                  QStringLiteral("file:////server/share/Qorv/k?mode=rw") },
        UriCase { "WindowsRootOfTheDrive", PathStyle::Windows, QStringLiteral("\\Qorv/k"),
                  QStringLiteral("file:///Qorv/k?mode=rw") },
        UriCase { "WindowsRelative", PathStyle::Windows, QStringLiteral("Qorv/k"),
                  QStringLiteral("file:Qorv/k?mode=rw") }),
    zemvo::test::CaseName());

} // namespace
