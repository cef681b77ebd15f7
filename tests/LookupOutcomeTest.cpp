// The outcome of the service's lookup, which the diagnostic program answers from: the cause, and
// SQLite's primary result code where the driver failed, for Qt 5 and Qt 6 alike.

#include "LocalLibraryFixture.h"
#include "TestAppData.h"

#include <ZemvoLocalDbService/private/ComponentLookup_p.h>

#include <QSqlError>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using qorv::LookupCause;
using zemvo::test::LocalLibraryFixture;

namespace {

// One row of the table below: prepare fills the library, componentId is looked up in it, and cause
// and resultCode are what must come back. A resultCode of 0 stands for a lookup that ended without
// an SQLite error.
struct OutcomeCase
{
    ZEMVO_PRINT_CASE_BY_NAME(OutcomeCase)
    const char* name;
    // A function that does nothing leaves the key without any folder, and the fixture then checks
    // on destruction that the lookup made none.
    std::function<void(LocalLibraryFixture&)> prepare;
    const wchar_t* componentId;
    LookupCause cause;
    int resultCode;
};

class LookupOutcomeTest : public ::testing::TestWithParam<OutcomeCase>
{ };

// The version 3 stored here is the one the test body expects of every Found case, so the two must
// change together.
void AddSeven(LocalLibraryFixture& library)
{
    library.CreateComponentTable();
    library.AddComponent(QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("n"),
                         QStringLiteral("p"), QStringLiteral("c"));
}

TEST_P(LookupOutcomeTest, NamesTheCauseAndSQLitesResultCode)
{
    const OutcomeCase& c = GetParam();
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    c.prepare(library);

    // Runs while the fixture is alive: its destructor compares the files afterwards, so each case
    // also proves that the lookup wrote nothing.
    const qorv::LookupOutcome outcome
        = qorv::ComponentLookup::LookUpNewest(library.Key(), c.componentId);

    EXPECT_EQ(outcome.cause, c.cause) << outcome.error.text().toStdString();
    EXPECT_EQ(outcome.ResultCode(), c.resultCode) << outcome.error.text().toStdString();
    EXPECT_EQ(outcome.databasePath, library.DatabasePath());
    // Checked in both directions: a component comes with Found, and no other cause may carry one.
    EXPECT_EQ(outcome.component != nullptr, c.cause == LookupCause::Found);
    if (outcome.component) {
        EXPECT_EQ(outcome.component->Version, 3);
    }
}

// AddSeven serves three causes: "7" is found, "8" has no row, and "7" behind U+FEFF must be told
// apart from a missing row. The 4096 bytes of 'x' fail only at the query, not at opening, because
// SQLite does not read a file's header until it first needs the content.
INSTANTIATE_TEST_SUITE_P(
    LookupOutcomeTest, LookupOutcomeTest,
    ::testing::Values(
        OutcomeCase { "Found", AddSeven, L"7", LookupCause::Found, 0 },
        OutcomeCase { "NoDatabaseFile", [](LocalLibraryFixture&) {}, L"7",
                      LookupCause::NoDatabaseFile, 0 },
        OutcomeCase { "NoRow", AddSeven, L"8", LookupCause::NoRow, 0 },
        OutcomeCase { "IdNotBindable", AddSeven, L"\uFEFF7", LookupCause::IdNotBindable, 0 },
        // SQLITE_ERROR: the query names what the table lacks.
        OutcomeCase { "NoComponentTable",
                      [](LocalLibraryFixture& library) {
                          // A valid database, so opening succeeds; SQLite resolves table names
                          // while preparing, which is where this fails.
                          library.ExecuteSql("CREATE TABLE Other (Id TEXT);");
                      },
                      L"7", LookupCause::QueryNotPrepared, 1 },
        OutcomeCase { "NoVersionColumn",
                      [](LocalLibraryFixture& library) {
                          // Column names are resolved at the same step, so a missing Version fails
                          // before any row is read.
                          library.ExecuteSql("CREATE TABLE ComponentId (Id TEXT, Name TEXT);");
                      },
                      L"7", LookupCause::QueryNotPrepared, 1 },
        // SQLITE_NOTADB.
        OutcomeCase {
            "NotADatabase",
            [](LocalLibraryFixture& library) { library.WriteDatabaseBytes(QByteArray(4096, 'x')); },
            L"7", LookupCause::QueryNotPrepared, 26 },
        // SQLITE_CANTOPEN; Qt 6 reports it as SQLITE_CANTOPEN_ISDIR.
        OutcomeCase { "PathIsAFolder",
                      [](LocalLibraryFixture& library) { library.MakeDatabaseAFolder(); }, L"7",
                      LookupCause::NotOpened, 14 }),
    zemvo::test::CaseName());

TEST(LookupOutcomeTest, PrimaryResultCodeIsTheLowByteOfAnExtendedOne)
{
    // Builds the error as a driver does, with the native code as text.
    const auto code = [](const char* native) {
        return qorv::LookupOutcome::PrimaryResultCode(QSqlError(QString(), QStringLiteral("e"),
                                                                QSqlError::StatementError,
                                                                QString::fromLatin1(native)));
    };
    EXPECT_EQ(code("5"), 5); // SQLITE_BUSY, as Qt 5 reports it
    // 517 is 2 * 256 + 5, which leaves 5; 266 below is 256 + 10, which leaves 10.
    EXPECT_EQ(code("517"), 5); // SQLITE_BUSY_SNAPSHOT, as Qt 6 may
    EXPECT_EQ(code("266"), 10); // SQLITE_IOERR_READ
    // An error without a native code must give 0, the value the table expects where SQLite did not
    // fail.
    EXPECT_EQ(qorv::LookupOutcome::PrimaryResultCode(QSqlError()), 0);
}

} // namespace
