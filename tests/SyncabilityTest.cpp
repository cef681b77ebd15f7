/*
 * Checks IsComponentSyncable against a table of stored versions. When the component need not exist
 * locally, the answer is whether the wanted version is above the newest stored one, or nothing is
 * stored; when it must exist, being stored alone decides. The suite fills one library before its
 * first case and the cases only read it, so their order does not matter. A separate test asks a
 * library that was never filled.
 */
#include "LocalLibraryFixture.h"
#include "TestAppData.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

using zemvo::test::LocalLibraryFixture;
using zemvo::test::UniqueLibraryKey;

namespace {

struct SyncabilityCase
{
    // GoogleTest prints the row through this, and CaseName builds the test's name from the same
    // field, so names must be unique and contain only characters GoogleTest accepts in a test
    // name.
    ZEMVO_PRINT_CASE_BY_NAME(SyncabilityCase)
    const char* name;
    const wchar_t* componentId;
    int version;
    // When true, the version plays no part: "c3" is stored up to 3, yet asking for 100 still gives
    // true.
    bool mustExistLocally;
    bool expected;
};

// One library for all cases: "c3" stored at versions 1, 3 and 2, "c10" at 9, 10 and 2 (newest
// only by number, not as text), "neg" at -1, "min" at INT_MIN and "max" at INT_MAX, "over" and
// "wide" above the 32-bit range, "under" below it, "real" and "negreal" as REAL values far
// beyond 64 bits; "none" is not stored.
class SyncabilityTest : public ::testing::TestWithParam<SyncabilityCase>
{
public:
    static void SetUpTestSuite()
    {
        // No test is current during suite setup, so the key takes the form "syncability-main-1",
        // with the counter's value at the end.
        s_library = new LocalLibraryFixture(UniqueLibraryKey(L"syncability"));
        s_library->CreateComponentTable();
        // The newest row sits between two older ones, so taking either the first or the last
        // inserted row would give the wrong version.
        s_library->ExecuteSql("INSERT INTO ComponentId VALUES ('c3', 1, '', '', '');"
                              "INSERT INTO ComponentId VALUES ('c3', 3, '', '', '');"
                              "INSERT INTO ComponentId VALUES ('c3', 2, '', '', '');"
                              "INSERT INTO ComponentId VALUES ('neg', -1, '', '', '');"
                              "INSERT INTO ComponentId VALUES ('min', -2147483648, '', '', '');"
                              "INSERT INTO ComponentId VALUES ('max', 2147483647, '', '', '');"
                              "INSERT INTO ComponentId VALUES ('c10', 9, '', '', '');"
                              "INSERT INTO ComponentId VALUES ('c10', 10, '', '', '');"
                              "INSERT INTO ComponentId VALUES ('c10', 2, '', '', '');"
                              "INSERT INTO ComponentId VALUES ('over', 2147483648, '', '', '');"
                              "INSERT INTO ComponentId VALUES ('wide', 4294967297, '', '', '');"
                              "INSERT INTO ComponentId VALUES ('under', -2147483649, '', '', '');"
                              "INSERT INTO ComponentId VALUES ('real', 1e30, '', '', '');"
                              "INSERT INTO ComponentId VALUES ('negreal', -1e30, '', '', '');");
    }
    // Deletes the library while main is still running and its QCoreApplication exists, rather than
    // leaving it to static destruction.
    static void TearDownTestSuite()
    {
        delete s_library;
        s_library = nullptr;
    }

protected:
    static LocalLibraryFixture* s_library;
};

LocalLibraryFixture* SyncabilityTest::s_library = nullptr;

TEST_P(SyncabilityTest, ComparesWithTheNewestLocalVersion)
{
    const SyncabilityCase& c = GetParam();
    EXPECT_EQ(qorv::ZemvoLocalDbService::Get()->IsComponentSyncable(s_library->Key(), c.componentId,
                                                                    c.version, c.mustExistLocally),
              c.expected);
}

// The 32-bit rows catch a stored version that is cut to an int: 2147483648 would wrap to INT_MIN
// and 4294967297 to 1, making INT_MAX look newer, while -2147483649 would wrap to INT_MAX and hide
// a newer version. "LocalBelow32Bits" wants INT_MIN + 1, which is newer whether the stored value
// is compared in full or clamped to INT_MIN. "NotStored" wants INT_MIN, which is above no int, so
// absence cannot be treated as a very low version.
INSTANTIATE_TEST_SUITE_P(
    SyncabilityTest, SyncabilityTest,
    ::testing::Values(SyncabilityCase { "NewerWanted", L"c3", 4, false, true },
                      SyncabilityCase { "SameVersion", L"c3", 3, false, false },
                      SyncabilityCase { "OlderWanted", L"c3", 2, false, false },
                      SyncabilityCase { "NegativeLocalVersion", L"neg", 0, false, true },
                      SyncabilityCase { "NegativeBoth", L"neg", -2, false, false },
                      SyncabilityCase { "MinimumLocalVersion", L"min", INT_MAX, false, true },
                      SyncabilityCase { "MinimumBoth", L"min", INT_MIN, false, false },
                      SyncabilityCase { "MaximumLocalVersion", L"max", INT_MAX, false, false },
                      SyncabilityCase { "NotStored", L"none", INT_MIN, false, true },
                      SyncabilityCase { "TwoDigitLocalVersion", L"c10", 10, false, false },
                      SyncabilityCase { "TwoDigitVersionWanted", L"c10", 11, false, true },
                      SyncabilityCase { "LocalJustAbove32Bits", L"over", INT_MAX, false, false },
                      SyncabilityCase { "LocalFarAbove32Bits", L"wide", INT_MAX, false, false },
                      SyncabilityCase { "LocalBelow32Bits", L"under", INT_MIN + 1, false, true },
                      SyncabilityCase { "LocalRealFarAbove", L"real", 5, false, false },
                      SyncabilityCase { "LocalRealFarBelow", L"negreal", INT_MIN + 1, false, true },
                      SyncabilityCase { "MustExistAndStored", L"c3", 0, true, true },
                      SyncabilityCase { "MustExistIgnoresTheVersion", L"c3", 100, true, true },
                      SyncabilityCase { "MustExistButNotStored", L"none", 100, true, false }),
    zemvo::test::CaseName());

TEST(SyncabilityWithoutDatabaseTest, MissingDatabaseCountsAsNotStored)
{
    // Neither CreateComponentTable nor ExecuteSql is called, so there is nothing to look up. The
    // same lookup then gives opposite answers: false where the component must exist, true where
    // its absence makes it worth fetching.
    LocalLibraryFixture library(UniqueLibraryKey());
    auto* const service = qorv::ZemvoLocalDbService::Get();

    EXPECT_FALSE(service->IsComponentSyncable(library.Key(), L"7", 1, true));
    EXPECT_TRUE(service->IsComponentSyncable(library.Key(), L"7", 1, false));
}

} // namespace
