#include "InstalledCommandManager.h"
#include "LocalLibraryFixture.h"
#include "QtMessageGuard.h"
#include "TestAppData.h"

#include <ZemvoInternal/SyncCommandIds.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <NorqDevService/CommandManager.h>
#include <ZemvoSupport/RecordingCommand.h>

#include <QDirIterator>

#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>

using zemvo::test::AppDataFolder;
using zemvo::test::LocalLibraryFixture;

namespace {

const std::wstring kLong(std::size_t(64) * 1024, L'k');

// Every entry below the process's own folder, two levels above the application-data folder,
// so that paths that climb out of it through ".." are covered too.
QStringList Snapshot()
{
    QStringList entries;
    QDirIterator it(AppDataFolder() + QStringLiteral("/../.."),
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        entries << it.next();
    }
    entries.sort();
    return entries;
}

struct BadInputCase
{
    ZEMVO_PRINT_CASE_BY_NAME(BadInputCase)
    const char* name;
    std::wstring key;
    std::wstring componentId;
    const char* expectedQtWarning = nullptr; ///< Qt's own, when it warns
};

class BadInputTest : public ::testing::TestWithParam<BadInputCase>
{ };

// Whatever the key and the id hold, a library that holds nothing answers as one that holds
// nothing, the composed path is the one quoted, and nothing is created anywhere.
TEST_P(BadInputTest, NothingStoredMeansNothingFoundAndNothingCreated)
{
    const BadInputCase& c = GetParam();
    const QStringList before = Snapshot();
    std::optional<zemvo::test::ExpectedQtWarning> warning;
    if (c.expectedQtWarning) {
        warning.emplace(QString::fromUtf8(c.expectedQtWarning));
    }
    auto* const service = qorv::ZemvoLocalDbService::Get();

    EXPECT_EQ(service->GetComponentOfMaxVersion(c.key, c.componentId), nullptr);
    EXPECT_TRUE(service->IsComponentSyncable(c.key, c.componentId, INT_MIN, false));
    EXPECT_FALSE(service->IsComponentSyncable(c.key, c.componentId, INT_MAX, true));
    std::wstring message;
    EXPECT_EQ(service->GetLastSyncTimeStamp(c.key, message), -1);
    EXPECT_EQ(message,
              L"time stamp file not exist '" + AppDataFolder().toStdWString() + L"/"
                  + QString::fromStdWString(c.key).toStdWString() + L"/ProductLibrary/time.txt'");

    norq::CommandManager manager;
    const auto update = std::make_shared<zemvo::support::RecordingCommand>();
    manager.RegisterCommand(qorv::SyncCommandIds::UpdateComponents(), update);
    {
        const zemvo::test::InstalledCommandManager installed(manager);
        for (const int version : { INT_MIN, INT_MAX }) {
            EXPECT_TRUE(service->SyncComponent(c.key, c.componentId, version, message));
            const auto received = update->Received();
            ASSERT_TRUE(received && received->size() == 1U);
            EXPECT_EQ(received->begin()->first, c.componentId);
            EXPECT_EQ(received->begin()->second.ToInt(), version);
        }
    }

    EXPECT_EQ(Snapshot(), before);
}

const char kBrokenFileName[] = "Broken filename passed to function";

INSTANTIATE_TEST_SUITE_P(
    BadInputTest, BadInputTest,
    ::testing::Values(BadInputCase { "NulInKey", std::wstring(L"a\0b", 3), L"7", kBrokenFileName },
                      BadInputCase { "NulInId", L"nul-id", std::wstring(L"7\0' OR '1'='1", 13) },
                      BadInputCase { "SeparatorsInKey", L"a/b\\c", L"7" },
                      BadInputCase { "ParentFolderKey", L"..", L"7" },
                      BadInputCase { "ParentFolderInKey", L"../../x", L"../7" },
                      BadInputCase { "AbsoluteKey", L"/etc", L"/etc/passwd" },
                      BadInputCase { "DriveKey", L"C:\\Windows", L"7" },
                      BadInputCase { "PlaceMarkers", L"%1%2%3", L"%1" },
                      BadInputCase { "EmptyKeyAndId", L"", L"" },
                      BadInputCase { "LongKey", kLong, L"7" },
                      BadInputCase { "LongId", L"long-id", kLong },
                      BadInputCase { "LoneSurrogates", L"\xD800k",
                                     std::wstring(1, static_cast<wchar_t>(0xDC00)) },
                      BadInputCase { "QuerySyntax", L"k'; DROP TABLE ComponentId; --",
                                     L"7' UNION SELECT * FROM sqlite_master --" }),
    zemvo::test::CaseName());

#if WCHAR_MAX > 0xFFFF
// Where std::wstring is UTF-32: a 16-bit wchar_t holds nothing beyond U+10FFFF, and lone
// surrogates are its way of being no Unicode.
INSTANTIATE_TEST_SUITE_P(Utf32BadInputTest, BadInputTest,
                         ::testing::Values(BadInputCase {
                             "BeyondUnicode", std::wstring(1, static_cast<wchar_t>(0x110000)),
                             std::wstring(1, static_cast<wchar_t>(0x7FFFFFFF)) }),
                         zemvo::test::CaseName());
#endif

struct StoredCase
{
    ZEMVO_PRINT_CASE_BY_NAME(StoredCase)
    const char* name;
    std::wstring key;
    std::wstring componentId;
};

class StoredUnderOddNamesTest : public ::testing::TestWithParam<StoredCase>
{ };

// Names that are odd but valid still reach exactly their own row.
TEST_P(StoredUnderOddNamesTest, FindsExactlyItsOwnRow)
{
    const StoredCase& c = GetParam();
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey(c.key));
    library.CreateComponentTable();
    library.AddComponentBound(c.componentId, INT_MAX, QStringLiteral("own"));
    library.AddComponentBound(c.componentId + L"x", INT_MAX, QStringLiteral("other"));
    library.AddComponentBound(c.componentId, INT_MIN, QStringLiteral("older"));

    const auto component
        = qorv::ZemvoLocalDbService::Get()->GetComponentOfMaxVersion(library.Key(), c.componentId);

    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Id, c.componentId);
    EXPECT_EQ(component->Version, INT_MAX);
    EXPECT_EQ(component->Name, L"own");
}

INSTANTIATE_TEST_SUITE_P(
    BadInputTest, StoredUnderOddNamesTest,
    ::testing::Values(StoredCase { "NulInId", L"k", std::wstring(L"7\0tail", 6) },
                      StoredCase { "NestedKey", L"outer/inner", L"7" },
                      StoredCase { "PlaceMarkers", L"%1%2", L"%3%1" },
                      StoredCase { "QuerySyntax", L"k", L"7' OR '1'='1" },
                      StoredCase { "LongId", L"k", kLong },
                      StoredCase { "NonAscii", L"库", L"组件-Ω-\U0001F600" },
                      StoredCase { "MarkBeginsKey", L"\uFEFF", L"7" },
                      StoredCase { "SwappedMarkBeginsKey", L"\uFFFE", L"7" },
                      StoredCase { "MarksAfterTheFirstUnit", L"k\uFEFF", L"7\uFEFF\uFEFF" }),
    zemvo::test::CaseName());

// A byte-order mark in front of a key is part of the folder's name: the key names a folder of
// its own, never the library of the key without it.
TEST(BadInputTest, KeyBeginningWithAMarkNamesAFolderOfItsOwn)
{
    LocalLibraryFixture plain(zemvo::test::UniqueLibraryKey(L"plain"));
    plain.CreateComponentTable();
    plain.AddComponentBound(L"7", 1, QStringLiteral("plain"));
    plain.WriteTimeStampBytes("42\r\n");
    auto* const service = qorv::ZemvoLocalDbService::Get();

    for (const wchar_t* mark : { L"\uFEFF", L"\uFEFF\uFEFF", L"\uFFFE" }) {
        const LocalLibraryFixture marked(mark + plain.Key());
        EXPECT_EQ(service->GetComponentOfMaxVersion(marked.Key(), L"7"), nullptr);
        EXPECT_TRUE(service->IsComponentSyncable(marked.Key(), L"7", 1, false));
        std::wstring message;
        EXPECT_EQ(service->GetLastSyncTimeStamp(marked.Key(), message), -1);
        EXPECT_EQ(message,
                  L"time stamp file not exist '" + marked.TimeStampPath().toStdWString() + L"'");
    }
}

struct UnboundIdCase
{
    ZEMVO_PRINT_CASE_BY_NAME(UnboundIdCase)
    const char* name;
    std::wstring componentId;
};

class IdBeginningWithAMarkTest : public ::testing::TestWithParam<UnboundIdCase>
{ };

// SQLite reads a leading U+FEFF or U+FFFE of a bound text as a byte-order mark, so such an id
// cannot be looked up as itself: it finds nothing, also where the library holds the id itself
// and the ids it would be misread as.
TEST_P(IdBeginningWithAMarkTest, FindsNothingRatherThanAnotherRow)
{
    const UnboundIdCase& c = GetParam();
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    library.CreateComponentTable();
    int version = 0;
    for (const std::wstring& stored :
         { std::wstring(L"7"), std::wstring(L"\u3700"), std::wstring(L"\uFEFF7"), c.componentId,
           c.componentId.substr(1) }) {
        library.AddComponentBound(stored, ++version, zemvo::test::UnitsOf(stored));
    }
    auto* const service = qorv::ZemvoLocalDbService::Get();

    EXPECT_EQ(service->GetComponentOfMaxVersion(library.Key(), c.componentId), nullptr);
    EXPECT_FALSE(service->IsComponentSyncable(library.Key(), c.componentId, INT_MAX, true));
    EXPECT_TRUE(service->IsComponentSyncable(library.Key(), c.componentId, INT_MIN, false));
}

INSTANTIATE_TEST_SUITE_P(BadInputTest, IdBeginningWithAMarkTest,
                         ::testing::Values(UnboundIdCase { "Mark", L"\uFEFF7" },
                                           UnboundIdCase { "TwoMarks", L"\uFEFF\uFEFF7" },
                                           UnboundIdCase { "SwappedMark", L"\uFFFE7" },
                                           UnboundIdCase { "SwappedMarkThenMark",
                                                           L"\uFFFE\uFEFF7" }),
                         zemvo::test::CaseName());

#if WCHAR_MAX > 0xFFFF
// Qt's UTF-32 decoder reads a leading 0xFFFE0000 as a mark of the other byte order.
INSTANTIATE_TEST_SUITE_P(Utf32BadInputTest, IdBeginningWithAMarkTest,
                         ::testing::Values(UnboundIdCase { "SwappedUtf32Mark",
                                                           { static_cast<wchar_t>(0xFFFE0000U),
                                                             static_cast<wchar_t>(0x37000000U) } }),
                         zemvo::test::CaseName());
#endif

// A row's texts come back with every unit, a leading mark included; U+FFFE, a noncharacter,
// comes back as SQLite reads it out of its UTF-8, as U+FFFD.
TEST(BadInputTest, StoredTextsKeepALeadingMark)
{
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    library.CreateComponentTable();
    library.AddComponent(QStringLiteral(u"7\uFEFF"), QStringLiteral("1"),
                         QStringLiteral(u"\uFEFFn"), QStringLiteral(u"\uFFFEp"),
                         QStringLiteral(u"\uFEFF\uFEFFc"));

    const auto component
        = qorv::ZemvoLocalDbService::Get()->GetComponentOfMaxVersion(library.Key(), L"7\uFEFF");

    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Id, L"7\uFEFF");
    EXPECT_EQ(component->Name, L"\uFEFFn");
    EXPECT_EQ(component->PublicCompId, L"\uFFFDp");
    EXPECT_EQ(component->CategoryCode, L"\uFEFF\uFEFFc");
}

TEST(BadInputTest, TimeStampFileOfTensOfMegabytes)
{
    const QByteArray bulk(32 * 1024 * 1024, '7');
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    auto* const service = qorv::ZemvoLocalDbService::Get();
    std::wstring message;

    library.WriteTimeStampBytes("42\r\n" + bulk);
    EXPECT_EQ(service->GetLastSyncTimeStamp(library.Key(), message), 42);
    EXPECT_EQ(message, L"");

    library.WriteTimeStampBytes(bulk);
    EXPECT_EQ(service->GetLastSyncTimeStamp(library.Key(), message), -1);
    EXPECT_EQ(message, L"fail to parse time stamp to int64_t");
}

} // namespace
