#include "LocalLibraryFixture.h"
#include "TestAppData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zemvotest::LocalLibraryFixture;

namespace {

const QString kSampleAppData = QStringLiteral(ZEMVO_SAMPLE_APPDATA);

struct ProgramRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QJsonObject Json() const
    {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
        EXPECT_TRUE(document.isObject()) << out.toStdString();
        return document.object();
    }
};

ProgramRun RunProgram(const QStringList& arguments)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZEMVO_LOCALDB_PROGRAM), arguments);
    EXPECT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    return ProgramRun { program.exitCode(), program.readAllStandardOutput(),
                        program.readAllStandardError() };
}

// An application-data folder with no library in it at all.
QString EmptyAppData()
{
    static QTemporaryDir folder;
    return folder.path();
}

QStringList WithFolder(QStringList arguments, const QString& folder)
{
    arguments.replaceInStrings(QStringLiteral("@APPDATA@"), folder);
    return arguments;
}

struct JsonCase
{
    ZEMVO_PRINT_CASE_BY_NAME(JsonCase)
    const char* name;
    QStringList arguments; ///< "@APPDATA@" stands for the sample library's folder
    int exitCode;
    QJsonObject expected;
};

class ProgramJsonTest : public ::testing::TestWithParam<JsonCase>
{ };

TEST_P(ProgramJsonTest, PrintsOneObject)
{
    const JsonCase& c = GetParam();
    const ProgramRun run = RunProgram(WithFolder(c.arguments, kSampleAppData));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_EQ(run.Json(), c.expected) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("}\n"));
    EXPECT_EQ(run.out.count('\n'), 1);
}

QJsonObject HandedOver(const QString& command, const QJsonObject& parameters)
{
    return QJsonObject { { QStringLiteral("handedOver"), true },
                         { QStringLiteral("command"), command },
                         { QStringLiteral("parameters"), parameters } };
}

const QStringList kSample
    = { QStringLiteral("--appdata"), QStringLiteral("@APPDATA@"), QStringLiteral("--json") };

QStringList Sample(const QStringList& arguments)
{
    return kSample + arguments;
}

INSTANTIATE_TEST_SUITE_P(
    DiagnosticProgramTest, ProgramJsonTest,
    ::testing::Values(
        JsonCase { "ComponentNewestVersion", Sample({ "component", "demo", "7" }), 0,
                   QJsonObject { { "id", "7" },
                                 { "version", 3 },
                                 { "name", "Hinge bracket, steel" },
                                 { "publicCompId", "PC-0007" },
                                 { "categoryCode", "HW" } } },
        JsonCase { "ComponentUnicode", Sample({ "component", "demo", QStringLiteral(u"组件-9") }),
                   0,
                   QJsonObject { { "id", QStringLiteral(u"组件-9") },
                                 { "version", 4 },
                                 { "name", QStringLiteral(u"门铰链（加强）") },
                                 { "publicCompId", "PC-Z9" },
                                 { "categoryCode", QStringLiteral(u"五金") } } },
        JsonCase { "ComponentNotFound", Sample({ "component", "demo", "404" }), 1,
                   QJsonObject { { "found", false } } },
        JsonCase { "ComponentUnknownKey", Sample({ "component", "none", "7" }), 1,
                   QJsonObject { { "found", false } } },
        JsonCase { "OptionsAfterTheCommand",
                   { "component", "demo", "7", "--json", "--appdata", "@APPDATA@" },
                   0,
                   QJsonObject { { "id", "7" },
                                 { "version", 3 },
                                 { "name", "Hinge bracket, steel" },
                                 { "publicCompId", "PC-0007" },
                                 { "categoryCode", "HW" } } },
        JsonCase { "SyncableNewer", Sample({ "syncable", "demo", "7", "4" }), 0,
                   QJsonObject { { "syncable", true } } },
        JsonCase { "SyncableSame", Sample({ "syncable", "demo", "7", "3" }), 1,
                   QJsonObject { { "syncable", false } } },
        JsonCase { "SyncableNotStored", Sample({ "syncable", "demo", "404", "1" }), 0,
                   QJsonObject { { "syncable", true } } },
        JsonCase { "SyncableNegativeAfterDashes", Sample({ "syncable", "demo", "7", "--", "-5" }),
                   1, QJsonObject { { "syncable", false } } },
        JsonCase { "MustExistStored", Sample({ "syncable", "demo", "8", "1", "--must-exist" }), 0,
                   QJsonObject { { "syncable", true } } },
        JsonCase { "MustExistNotStored", Sample({ "syncable", "--must-exist", "demo", "404", "1" }),
                   1, QJsonObject { { "syncable", false } } },
        JsonCase { "TimeStamp", Sample({ "timestamp", "demo" }), 0,
                   QJsonObject { { "timestamp", 1671234567890LL } } },
        JsonCase { "Sync", Sample({ "sync" }), 0,
                   HandedOver("XOLSyncComponentsCmd", QJsonObject()) },
        JsonCase { "Update", Sample({ "update", "demo", "A", "5" }), 0,
                   HandedOver("XOLUpdateComponentsCmd", QJsonObject { { "A", 5 } }) }),
    zemvotest::CaseName());

TEST(DiagnosticProgramTest, TimeStampErrorIsTheServicesMessage)
{
    const ProgramRun json
        = RunProgram({ "--json", "--appdata", EmptyAppData(), "timestamp", QStringLiteral(u"键") });
    const QString message = QStringLiteral("time stamp file not exist '") + EmptyAppData()
        + QStringLiteral(u"/键/ProductLibrary/time.txt'");
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(json.Json(), (QJsonObject { { "error", message } }));

    const ProgramRun text
        = RunProgram({ "--appdata", EmptyAppData(), "timestamp", QStringLiteral(u"键") });
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_EQ(text.out, QByteArray());
    EXPECT_EQ(QString::fromUtf8(text.err), message + QLatin1Char('\n'));
}

TEST(DiagnosticProgramTest, UpdateWithUnicodeIdAndNegativeVersion)
{
    const ProgramRun run = RunProgram(
        { "--json", "update", "k", QStringLiteral(u"组件"), "--", QStringLiteral("-7") });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(
        run.Json(),
        HandedOver("XOLUpdateComponentsCmd", QJsonObject { { QStringLiteral(u"组件"), -7 } }));
}

struct TextCase
{
    ZEMVO_PRINT_CASE_BY_NAME(TextCase)
    const char* name;
    QStringList arguments;
    int exitCode;
    QString out;
    QString errPart;
};

class ProgramTextTest : public ::testing::TestWithParam<TextCase>
{ };

TEST_P(ProgramTextTest, PrintsForPeople)
{
    const TextCase& c = GetParam();
    const ProgramRun run
        = RunProgram(QStringList { QStringLiteral("--appdata"), kSampleAppData } + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(QString::fromUtf8(run.out), c.out);
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(c.errPart)) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    DiagnosticProgramTest, ProgramTextTest,
    ::testing::Values(
        TextCase { "Component",
                   { "component", "demo", "A-12" },
                   0,
                   QStringLiteral(u"id:           A-12\n"
                                  u"version:      5\n"
                                  u"name:         Türgriff Edelstahl\n"
                                  u"publicCompId: PC-A12\n"
                                  u"categoryCode: GR\n"),
                   QString() },
        TextCase { "ComponentNotFound",
                   { "component", "demo", "404" },
                   1,
                   QString(),
                   QStringLiteral("component '404' not found in library 'demo'") },
        TextCase { "SyncableYes",
                   { "syncable", "demo", QStringLiteral(u"Ω-1"), "2" },
                   0,
                   QStringLiteral("yes\n"),
                   QString() },
        TextCase { "SyncableNo",
                   { "syncable", "demo", QStringLiteral(u"Ω-1"), "1" },
                   1,
                   QStringLiteral("no\n"),
                   QString() },
        TextCase {
            "TimeStamp", { "timestamp", "demo" }, 0, QStringLiteral("1671234567890\n"), QString() },
        TextCase { "Sync",
                   { "sync" },
                   0,
                   QStringLiteral("handed over XOLSyncComponentsCmd with no parameters\n"),
                   QString() },
        TextCase { "Update",
                   { "update", "demo", "7", "4" },
                   0,
                   QStringLiteral("handed over XOLUpdateComponentsCmd with parameters 7=4\n"),
                   QString() }),
    zemvotest::CaseName());

struct UsageCase
{
    ZEMVO_PRINT_CASE_BY_NAME(UsageCase)
    const char* name;
    QStringList arguments;
    QString reasonPart;
};

class ProgramUsageTest : public ::testing::TestWithParam<UsageCase>
{ };

TEST_P(ProgramUsageTest, ExitsWithTwoAndTheUsage)
{
    const UsageCase& c = GetParam();
    const ProgramRun run = RunProgram(c.arguments);
    const QString err = QString::fromUtf8(run.err);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, QByteArray());
    EXPECT_TRUE(err.startsWith(QStringLiteral("zemvo-localdb: "))) << err.toStdString();
    EXPECT_TRUE(err.section(QLatin1Char('\n'), 0, 0).contains(c.reasonPart)) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Usage:"))) << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    DiagnosticProgramTest, ProgramUsageTest,
    ::testing::Values(
        UsageCase { "NoCommand", {}, "no command" },
        UsageCase { "NoCommandOnlyOptions", { "--json" }, "no command" },
        UsageCase { "UnknownCommand", { "lookup", "k", "7" }, "unknown command 'lookup'" },
        UsageCase { "UnknownOption", { "--verbose", "timestamp", "k" }, "verbose" },
        UsageCase { "MissingArgument", { "component", "k" }, "component takes" },
        UsageCase { "ExtraArgument", { "timestamp", "k", "extra" }, "timestamp takes" },
        UsageCase { "SyncTakesNothing", { "sync", "k" }, "sync takes no arguments" },
        UsageCase { "VersionNotANumber", { "syncable", "k", "7", "x" }, "not a 32-bit" },
        UsageCase { "VersionTooLarge", { "update", "k", "7", "2147483648" }, "not a 32-bit" },
        UsageCase {
            "VersionTooSmall", { "update", "k", "7", "--", "-2147483649" }, "not a 32-bit" },
        UsageCase { "VersionDecimal", { "update", "k", "7", "1.5" }, "not a 32-bit" },
        UsageCase { "NegativeWithoutDashes", { "update", "k", "7", "-1" }, "Unknown option" },
        UsageCase {
            "MustExistElsewhere", { "component", "k", "7", "--must-exist" }, "--must-exist" },
        UsageCase { "AppDataWithoutFolder", { "timestamp", "k", "--appdata" }, "appdata" },
        UsageCase { "AppDataEmpty", { "--appdata", "", "timestamp", "k" }, "--appdata" }),
    zemvotest::CaseName());

TEST(DiagnosticProgramTest, HelpAndVersionGoToStandardOutput)
{
    const ProgramRun help = RunProgram({ "--help" });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("zemvo-localdb [--appdata DIR] [--json] check KEY"));
    const ProgramRun version = RunProgram({ "--version" });
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("zemvo-localdb "));
}

QByteArray Digest(const QString& path)
{
    return QCryptographicHash::hash(LocalLibraryFixture::ReadBytes(path),
                                    QCryptographicHash::Sha256);
}

TEST(DiagnosticProgramTest, CheckOfTheSampleLibrary)
{
    const QString database
        = kSampleAppData + QStringLiteral("/demo/ProductLibrary/ProductLibrary.db3");
    const QByteArray before = Digest(database);

    const ProgramRun run = RunProgram({ "--json", "--appdata", kSampleAppData, "check", "demo" });
    const QJsonObject json = run.Json();

    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_EQ(json.value("databasePath").toString(), database);
    EXPECT_TRUE(json.value("databaseExists").toBool());
    EXPECT_EQ(json.value("timeStampPath").toString(),
              kSampleAppData + QStringLiteral("/demo/ProductLibrary/time.txt"));
    EXPECT_TRUE(json.value("timeStampExists").toBool());
    EXPECT_TRUE(json.value("databaseOpens").toBool());
    EXPECT_TRUE(json.value("tableExists").toBool());
    EXPECT_EQ(json.value("columns").toObject(),
              (QJsonObject { { "Id", true },
                             { "Version", true },
                             { "Name", true },
                             { "PublicCompId", true },
                             { "CategoryCode", true } }));
    EXPECT_EQ(json.value("rows").toInt(), 8);
    EXPECT_EQ(json.value("distinctIds").toInt(), 5);
    EXPECT_TRUE(json.value("indexed").toBool());
    EXPECT_FALSE(json.contains("suggestedIndex"));
    EXPECT_TRUE(
        json.value("queryPlan").toArray().first().toString().contains("ComponentId_Id_Version"));
    EXPECT_EQ(json.value("timestamp").toVariant().toLongLong(), 1671234567890LL);
    EXPECT_TRUE(json.value("usable").toBool());
    EXPECT_EQ(Digest(database), before);
}

TEST(DiagnosticProgramTest, CheckSuggestsTheIndexALibraryLacks)
{
    LocalLibraryFixture library(zemvotest::UniqueLibraryKey());
    library.ExecuteSql("CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT);"
                       "CREATE INDEX OnlyId ON ComponentId (Id);"
                       "INSERT INTO ComponentId VALUES ('7', 1, 'n');"
                       "INSERT INTO ComponentId VALUES ('7', 2, 'n');");
    library.WriteTimeStampBytes("5");
    const QByteArray before = Digest(library.DatabasePath());

    const ProgramRun run = RunProgram({ "--json", "--appdata", zemvotest::AppDataFolder(), "check",
                                        QString::fromStdWString(library.Key()) });
    const QJsonObject json = run.Json();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(json.value("indexed").toBool());
    EXPECT_FALSE(json.value("usable").toBool());
    EXPECT_EQ(json.value("columns").toObject().value("PublicCompId"), false);
    EXPECT_EQ(json.value("rows").toInt(), 2);
    EXPECT_EQ(json.value("distinctIds").toInt(), 1);
    EXPECT_EQ(json.value("suggestedIndex").toString(),
              QStringLiteral("CREATE INDEX ComponentId_Id_Version ON ComponentId (Id, Version);"));
    EXPECT_EQ(json.value("timestamp").toInt(), 5);
    EXPECT_EQ(Digest(library.DatabasePath()), before);
}

TEST(DiagnosticProgramTest, CheckOfAMissingLibraryCreatesNothing)
{
    const ProgramRun run = RunProgram({ "--appdata", EmptyAppData(), "check", "absent" });

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains("database exists:     no\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("usable:              no\n"));
    EXPECT_TRUE(QDir(EmptyAppData()).isEmpty());
}

TEST(DiagnosticProgramTest, CheckReportsAFileThatIsNoDatabase)
{
    LocalLibraryFixture library(zemvotest::UniqueLibraryKey());
    library.WriteDatabaseBytes(QByteArray(2048, 'x'));

    const ProgramRun run = RunProgram({ "--json", "--appdata", zemvotest::AppDataFolder(), "check",
                                        QString::fromStdWString(library.Key()) });
    const QJsonObject json = run.Json();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(json.value("databaseExists").toBool());
    EXPECT_FALSE(json.value("databaseOpens").toBool());
    EXPECT_FALSE(json.value("databaseError").toString().isEmpty());
    EXPECT_EQ(LocalLibraryFixture::ReadBytes(library.DatabasePath()), QByteArray(2048, 'x'));
}

} // namespace
