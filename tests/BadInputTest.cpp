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

using zemvotest::AppDataFolder;
using zemvotest::LocalLibraryFixture;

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
    std::optional<zemvotest::ExpectedQtWarning> warning;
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
    const auto update = std::make_shared<zemvolocaldb::RecordingCommand>();
    manager.RegisterCommand(qorv::SyncCommandIds::UpdateComponents(), update);
    {
        const zemvotest::InstalledCommandManager installed(manager);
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
    zemvotest::CaseName());

#if WCHAR_MAX > 0xFFFF
// Where std::wstring is UTF-32: a 16-bit wchar_t holds nothing beyond U+10FFFF, and lone
// surrogates are its way of being no Unicode.
INSTANTIATE_TEST_SUITE_P(Utf32BadInputTest, BadInputTest,
                         ::testing::Values(BadInputCase {
                             "BeyondUnicode", std::wstring(1, static_cast<wchar_t>(0x110000)),
                             std::wstring(1, static_cast<wchar_t>(0x7FFFFFFF)) }),
                         zemvotest::CaseName());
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
    LocalLibraryFixture library(zemvotest::UniqueLibraryKey(c.key));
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

INSTANTIATE_TEST_SUITE_P(BadInputTest, StoredUnderOddNamesTest,
                         ::testing::Values(StoredCase { "NulInId", L"k",
                                                        std::wstring(L"7\0tail", 6) },
                                           StoredCase { "NestedKey", L"outer/inner", L"7" },
                                           StoredCase { "PlaceMarkers", L"%1%2", L"%3%1" },
                                           StoredCase { "QuerySyntax", L"k", L"7' OR '1'='1" },
                                           StoredCase { "LongId", L"k", kLong },
                                           StoredCase { "NonAscii", L"库", L"组件-Ω-\U0001F600" }),
                         zemvotest::CaseName());

TEST(BadInputTest, TimeStampFileOfTensOfMegabytes)
{
    const QByteArray bulk(32 * 1024 * 1024, '7');
    LocalLibraryFixture library(zemvotest::UniqueLibraryKey());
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
