// zemvo-localdb run as a process, as a support engineer runs it: the installed program when
// CTest runs the tests (ZEMVO_LOCALDB_PROGRAM), the one in the build tree otherwise.

#include "ChildProcess.h"
#include "LibraryCheck.h"
#include "LocalLibraryFixture.h"
#include "ReadOnlyFolder.h"
#include "TestAppData.h"
#include "WriterProcess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using zemvo::test::LocalLibraryFixture;

namespace {

// Comes from the build as a macro. Expected messages are made by joining this text with paths
// under it, so it must have the exact spelling that the program prints back. It also has to be
// defined before kNotInSample, because constants in one source file are initialized from top to
// bottom.
const QString kSampleAppData = QStringLiteral(ZEMVO_SAMPLE_APPDATA);
// An upper bound that only a hung program should reach. It must stay well above the slowest normal
// run, where each read of a locked database waits out a 5 s busy timeout.
constexpr int kProgramTimeoutMs = 120000;

// Reads the variable on each call. An unset variable and an empty one both give an empty string,
// so either selects the path compiled in by the build.
QString ProgramPath()
{
    const QString installed = qEnvironmentVariable("ZEMVO_LOCALDB_PROGRAM");
    return installed.isEmpty() ? QStringLiteral(ZEMVO_LOCALDB_PROGRAM) : installed;
}

// Keeps both channels as raw bytes, so that tests can compare line ends and empty output exactly
// and decode only where they need text.
struct ProgramRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // Parse errors are recorded with EXPECT, so the test goes on. The result is then an empty
    // object whose members read as undefined, and the caller's own checks fail without a crash.
    // Empty output counts as a parse error too.
    QJsonObject Json() const
    {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
        EXPECT_TRUE(document.isObject()) << out.toStdString();
        return document.object();
    }
    // Decodes as UTF-8, to match the locale that ProgramEnvironment asks the child to use. Bytes
    // that are not valid UTF-8 become replacement characters and make an exact comparison fail.
    QString Out() const { return QString::fromUtf8(out); }
    QString Err() const { return QString::fromUtf8(err); }
};

// Starts from the test's own environment, so settings the program may need to start, such as
// library search paths, are passed on. QORV_LOCAL_APPDATA is taken out because a value set in the
// developer's shell would otherwise choose the folder, and the case that expects "default" would
// fail. Tests that need the variable insert it into the returned copy.
QProcessEnvironment ProgramEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("QORV_LOCAL_APPDATA"));
    return environment;
}

// Runs the program to its end and returns the exit code with all output. The default arguments are
// evaluated anew at each call. A hang or a crash is recorded as a test failure here, so callers
// need to check only the answer itself.
ProgramRun RunProgram(const QStringList& arguments,
                      const QProcessEnvironment& environment = ProgramEnvironment(),
                      const QString& program = ProgramPath())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Returns false when the time runs out and also when the process could not start, so the
    // expectation below fails in both cases. While waiting, QProcess keeps draining both pipes, so
    // a program with much output does not block on a full pipe.
    const bool finished = process.waitForFinished(kProgramTimeoutMs);
    zemvo::test::NoteIfNeverRan(process);
    EXPECT_TRUE(finished) << "zemvo-localdb hung: "
                          << arguments.join(QLatin1Char(' ')).toStdString();
    if (!finished) {
        // The second wait lets the killed child be reaped before the QProcess object goes out of
        // scope, and it collects whatever the child had written until then.
        process.kill();
        process.waitForFinished();
    }
    // An exit code means nothing after a crash or a kill, so abnormal ends fail by themselves,
    // even in tests that look only at the output.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return ProgramRun { process.exitCode(), process.readAllStandardOutput(),
                        process.readAllStandardError() };
}

// Puts the folder option in front of the command. An argument list that contains "--" therefore
// still has its folder option read as an option.
QStringList InAppData(const QStringList& arguments)
{
    return QStringList { QStringLiteral("--appdata"), zemvo::test::AppDataFolder() } + arguments;
}

QString Key(const LocalLibraryFixture& library)
{
    // wchar_t is 16 bits wide on Windows and 32 bits on other common platforms. fromStdWString
    // handles both, so keys with non-ASCII letters reach the command line intact.
    return QString::fromStdWString(library.Key());
}

// An application-data folder with no library in it at all.
QString EmptyAppData()
{
    // Static, so each call returns the same path and a test can build expected messages from one
    // call and arguments from another. The folder is shared by several tests that assert it is
    // still empty at their end, so nothing may be written into it.
    static QTemporaryDir folder;
    return folder.path();
}

// Works on its own copy of the list and replaces the mark inside a string as well as a whole
// string: "--appdata=@APPDATA@" becomes "--appdata=" followed by the folder.
QStringList WithFolder(QStringList arguments, const QString& folder)
{
    arguments.replaceInStrings(QStringLiteral("@APPDATA@"), folder);
    return arguments;
}

// ---------------------------------------------------------------------------------------------
// Answers on the sample library

struct JsonCase
{
    ZEMVO_PRINT_CASE_BY_NAME(JsonCase)
    const char* name;
    QStringList arguments; ///< "@APPDATA@" stands for the sample library's folder
    int exitCode;
    // Compared as a whole object, so a member too many fails the case just as a missing or wrong
    // one does.
    QJsonObject expected;
};

class ProgramJsonTest : public ::testing::TestWithParam<JsonCase>
{ };

// Runs one command in JSON mode and checks status, content and layout. The layout checks matter to
// callers that read the answer line by line.
TEST_P(ProgramJsonTest, PrintsOneObject)
{
    const JsonCase& c = GetParam();
    const ProgramRun run = RunProgram(WithFolder(c.arguments, kSampleAppData));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_EQ(run.Json(), c.expected) << run.out.toStdString();
    // Together with the count below, this proves that the answer is one line: the only line feed
    // is the last byte and comes right after a closing brace. Line feeds inside JSON strings are
    // escaped, so they do not add to the count.
    EXPECT_TRUE(run.out.endsWith("}\n"));
    EXPECT_EQ(run.out.count('\n'), 1);
}

// The answer expected from sync and update. Parameters map a component id to a version, so "update
// demo A 5" gives {"A": 5}; the library key does not appear. For sync the member is still present,
// as an empty object.
QJsonObject HandedOver(const QString& command, const QJsonObject& parameters)
{
    return QJsonObject { { QStringLiteral("handedOver"), true },
                         { QStringLiteral("command"), command },
                         { QStringLiteral("parameters"), parameters } };
}

// A negative localVersion means that no version is stored, and the member is then left out rather
// than written as -1, because the comparison covers the whole object. Version 0 is a real version
// and is written.
QJsonObject Syncable(bool syncable, const char* reason, int localVersion = -1)
{
    QJsonObject json { { QStringLiteral("syncable"), syncable },
                       { QStringLiteral("reason"), QString::fromUtf8(reason) } };
    if (localVersion >= 0) {
        json.insert(QStringLiteral("localVersion"), localVersion);
    }
    return json;
}

// The folder is still the placeholder here. It is replaced when the test runs, so lists built from
// this one must go through WithFolder before they reach the program.
const QStringList kSample
    = { QStringLiteral("--appdata"), QStringLiteral("@APPDATA@"), QStringLiteral("--json") };

QStringList Sample(const QStringList& arguments)
{
    return kSample + arguments;
}

// The service's reason, as its logging category gives it.
const QString kNotInSample = QStringLiteral("no row with that id in '") + kSampleAppData
    + QStringLiteral("/demo/ProductLibrary/ProductLibrary.db3'");

// Without a local copy the note says why: the lookup's own reason.
QJsonObject NoLocalCopy(bool syncable)
{
    // One reason serves opposite answers. With nothing stored, a plain syncable says true, since
    // there is no local version to compare with; with --must-exist the same finding makes it
    // false.
    QJsonObject json = Syncable(syncable, "no local copy");
    json.insert(QStringLiteral("note"), QStringLiteral("no local copy, because ") + kNotInSample);
    return json;
}

// Exit status 0 means found, yes or handed over, and 1 means not found, no or an error. For id 7,
// stored at version 3, asking about 4 gives 3 < 4, so true and 0; asking about 3 gives 3 >= 3, so
// false and 1. A version of -5 is accepted with or without "--" before it and gives the same
// answer. The expected values depend on the rows of the sample library, so a change there must be
// matched here.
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
                   QJsonObject {
                       { "found", false },
                       { "reason",
                         QStringLiteral("component '404' in library 'demo': ") + kNotInSample } } },
        JsonCase { "OptionsAfterTheCommand",
                   { "component", "demo", "7", "--json", "--appdata", "@APPDATA@" },
                   0,
                   QJsonObject { { "id", "7" },
                                 { "version", 3 },
                                 { "name", "Hinge bracket, steel" },
                                 { "publicCompId", "PC-0007" },
                                 { "categoryCode", "HW" } } },
        JsonCase { "AppDataWithEquals",
                   { "--json", "--appdata=@APPDATA@", "timestamp", "demo" },
                   0,
                   QJsonObject { { "timestamp", 1671234567890LL } } },
        JsonCase { "SyncableNewer", Sample({ "syncable", "demo", "7", "4" }), 0,
                   Syncable(true, "local version 3 < 4", 3) },
        JsonCase { "SyncableSame", Sample({ "syncable", "demo", "7", "3" }), 1,
                   Syncable(false, "local version 3 >= 3", 3) },
        JsonCase { "SyncableNotStored", Sample({ "syncable", "demo", "404", "1" }), 0,
                   NoLocalCopy(true) },
        JsonCase { "SyncableNegative", Sample({ "syncable", "demo", "7", "-5" }), 1,
                   Syncable(false, "local version 3 >= -5", 3) },
        JsonCase { "SyncableNegativeAfterDashes", Sample({ "syncable", "demo", "7", "--", "-5" }),
                   1, Syncable(false, "local version 3 >= -5", 3) },
        JsonCase { "MustExistStored", Sample({ "syncable", "demo", "8", "1", "--must-exist" }), 0,
                   Syncable(true, "local copy at version 1", 1) },
        JsonCase { "MustExistNotStored", Sample({ "syncable", "--must-exist", "demo", "404", "1" }),
                   1, NoLocalCopy(false) },
        JsonCase { "TimeStamp", Sample({ "timestamp", "demo" }), 0,
                   QJsonObject { { "timestamp", 1671234567890LL } } },
        JsonCase { "Sync", Sample({ "sync" }), 0,
                   HandedOver("XOLSyncComponentsCmd", QJsonObject()) },
        JsonCase { "Update", Sample({ "update", "demo", "A", "5" }), 0,
                   HandedOver("XOLUpdateComponentsCmd", QJsonObject { { "A", 5 } }) },
        JsonCase { "UpdateNegativeWithoutDashes", Sample({ "update", "demo", "A", "-1" }), 0,
                   HandedOver("XOLUpdateComponentsCmd", QJsonObject { { "A", -1 } }) },
        // Arguments are passed on with every unit: a leading U+FEFF is no byte-order mark.
        JsonCase {
            "ComponentIdBeginningWithMarks",
            Sample({ "component", "demo", QStringLiteral(u"\uFEFF\uFEFF7") }), 1,
            QJsonObject { { "found", false },
                          { "reason",
                            QStringLiteral(u"component '\uFEFF\uFEFF7' in library 'demo': "
                                           "an id that begins with U+FEFF or U+FFFE is not "
                                           "looked up: SQLite would read that unit as a "
                                           "byte-order mark and search for another id") } } },
        JsonCase {
            "TimeStampKeyBeginningWithAMark",
            Sample({ "timestamp", QStringLiteral(u"\uFEFFdemo") }), 1,
            QJsonObject { { "error",
                            QStringLiteral("time stamp file not exist '") + kSampleAppData
                                + QStringLiteral(u"/\uFEFFdemo/ProductLibrary/time.txt'") } } }),
    zemvo::test::CaseName());

struct TextCase
{
    ZEMVO_PRINT_CASE_BY_NAME(TextCase)
    const char* name;
    // Holds only the command and its arguments. The test adds the folder option itself, so no
    // placeholder is used here.
    QStringList arguments;
    int exitCode;
    // All of standard output, compared exactly, padding and final line feed included. An empty
    // string asserts that nothing was printed there.
    QString out;
    QString err; ///< all of standard error
};

class ProgramTextTest : public ::testing::TestWithParam<TextCase>
{ };

// Checks both channels in full, so a line that moves from one to the other fails, even when the
// combined text is the same.
TEST_P(ProgramTextTest, PrintsForPeople)
{
    const TextCase& c = GetParam();
    // The folder option goes first because some cases contain "--", after which the program reads
    // no more options.
    const ProgramRun run
        = RunProgram(QStringList { QStringLiteral("--appdata"), kSampleAppData } + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.Out(), c.out);
    EXPECT_EQ(run.Err(), c.err);
}

// Answers go to standard output and explanations to standard error. A component that is not found
// therefore leaves standard output empty, while syncable still prints its yes or no there and adds
// the note on the other channel. A lone "-" is an ordinary id, and "--" lets "-x" be one. For the
// id stored at version 1, asking about 2 prints yes with status 0, and asking about 1 prints no
// with status 1.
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
        TextCase { "ComponentNotFoundNamesTheDatabase",
                   { "component", "demo", "404" },
                   1,
                   QString(),
                   QStringLiteral("zemvo-localdb: component '404' not found in library 'demo': ")
                       + kNotInSample + QLatin1Char('\n') },
        TextCase { "LoneDashIsAnId",
                   { "component", "demo", "-" },
                   1,
                   QString(),
                   QStringLiteral("zemvo-localdb: component '-' not found in library 'demo': ")
                       + kNotInSample + QLatin1Char('\n') },
        TextCase { "DashesEndTheOptions",
                   { "component", "demo", "--", "-x" },
                   1,
                   QString(),
                   QStringLiteral("zemvo-localdb: component '-x' not found in library 'demo': ")
                       + kNotInSample + QLatin1Char('\n') },
        TextCase { "SyncableYes",
                   { "syncable", "demo", QStringLiteral(u"Ω-1"), "2" },
                   0,
                   QStringLiteral("yes: local version 1 < 2\n"),
                   QString() },
        TextCase { "SyncableNo",
                   { "syncable", "demo", QStringLiteral(u"Ω-1"), "1" },
                   1,
                   QStringLiteral("no: local version 1 >= 1\n"),
                   QString() },
        TextCase { "SyncableNoLocalCopy",
                   { "syncable", "demo", "404", "1" },
                   0,
                   QStringLiteral("yes: no local copy\n"),
                   QStringLiteral("zemvo-localdb: note: no local copy, because ") + kNotInSample
                       + QLatin1Char('\n') },
        TextCase { "MustExistNo",
                   { "syncable", "demo", "404", "1", "--must-exist" },
                   1,
                   QStringLiteral("no: no local copy\n"),
                   QStringLiteral("zemvo-localdb: note: no local copy, because ") + kNotInSample
                       + QLatin1Char('\n') },
        TextCase {
            "TimeStamp", { "timestamp", "demo" }, 0, QStringLiteral("1671234567890\n"), QString() },
        TextCase { "Sync",
                   { "sync" },
                   0,
                   QStringLiteral("handed over XOLSyncComponentsCmd with no parameters\n"),
                   QString() },
        // Qt 5's JSON parser drops a leading U+FEFF of a key: the text shows every unit.
        TextCase { "UpdateIdBeginningWithMarks",
                   { "update", "demo", QStringLiteral(u"\uFEFF\uFEFF7"), "4" },
                   0,
                   QStringLiteral(u"handed over XOLUpdateComponentsCmd with parameters "
                                  u"\uFEFF\uFEFF7=4\n"),
                   QString() },
        TextCase { "Update",
                   { "update", "demo", "7", "4" },
                   0,
                   QStringLiteral("handed over XOLUpdateComponentsCmd with parameters 7=4\n"),
                   QString() }),
    zemvo::test::CaseName());

// A library the key does not have: the answers say so and name the path they looked at.
TEST(DiagnosticProgramTest, MissingLibraryIsNamedWithItsPath)
{
    const QString database
        = EmptyAppData() + QStringLiteral("/nolib/ProductLibrary/ProductLibrary.db3");
    // The part that the text and JSON answers below have in common. Each of them puts its own
    // words around it, so the path is spelled in one place.
    const QString absent = QStringLiteral("no database file '%1'").arg(database);

    const ProgramRun component
        = RunProgram({ "--appdata", EmptyAppData(), "component", "nolib", "7" });
    EXPECT_EQ(component.exitCode, 1);
    EXPECT_EQ(component.out, QByteArray());
    // Only the start is compared, up to the label of the advice, so the wording of the advice can
    // change without touching this test.
    EXPECT_TRUE(component.Err().startsWith(
        QStringLiteral("zemvo-localdb: component '7' not found in library 'nolib': ") + absent
        + QStringLiteral("\nzemvo-localdb: to fix: ")))
        << component.err.toStdString();

    const ProgramRun syncable
        = RunProgram({ "--appdata", EmptyAppData(), "syncable", "nolib", "7", "1" });
    // Status 0, although the component command above gave 1 for the same absent library: without a
    // database there is no local copy, so the answer is yes and the note tells why.
    EXPECT_EQ(syncable.exitCode, 0);
    EXPECT_EQ(syncable.Out(), QStringLiteral("yes: no local copy\n"));
    EXPECT_TRUE(syncable.Err().startsWith(QStringLiteral("zemvo-localdb: note: no local copy, "
                                                         "because ")
                                          + absent + QStringLiteral("\nzemvo-localdb: to fix: ")))
        << syncable.err.toStdString();

    const ProgramRun json
        = RunProgram({ "--json", "--appdata", EmptyAppData(), "syncable", "nolib", "7", "1" });
    EXPECT_EQ(json.Json().value("syncable"), true);
    // In JSON the note ends with the path. The advice, which is a second line in text mode, must
    // not be joined to it.
    EXPECT_EQ(json.Json().value("note").toString(),
              QStringLiteral("no local copy, because ") + absent);
    const ProgramRun found
        = RunProgram({ "--json", "--appdata", EmptyAppData(), "component", "nolib", "7" });
    EXPECT_EQ(found.Json().value("found"), false);
    // The reason names the library and not the component. When the library exists and only the row
    // is absent, the reason begins with the component id instead.
    EXPECT_EQ(found.Json().value("reason").toString(),
              QStringLiteral("library 'nolib': ") + absent);
    // The advice must name the folder actually used, which tells a reader that the wrong
    // application-data folder was searched.
    EXPECT_TRUE(found.Json().value("fix").toString().contains(EmptyAppData()));
    // None of the four runs may leave a folder or an empty database behind for the unknown key.
    // Opening a missing file with SQLite in its usual mode would create one.
    EXPECT_TRUE(QDir(EmptyAppData()).isEmpty());
}

// The program hears the service whatever the host's logging rules say, and prints only its
// own lines: the category's messages are its answers, never stray lines on standard error.
TEST(DiagnosticProgramTest, AnswersFromTheServiceWhateverTheLoggingRules)
{
    // The reason in this object is text the service gives through its logging category, so it
    // would be lost if the rules below could silence that category for the program.
    const QJsonObject notFound {
        { "found", false },
        { "reason", QStringLiteral("component '404' in library 'demo': ") + kNotInSample }
    };
    // The first two settings would suppress the messages that the answers are built from; the
    // third would let debug messages through to standard error. The same answers are expected
    // under all three.
    for (const char* rules : { "qorv.zemvo.localdb.debug=false;qorv.zemvo.localdb.warning=false",
                               "*=false", "qorv.zemvo.localdb.debug=true" }) {
        QProcessEnvironment environment = ProgramEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QString::fromLatin1(rules));
        // Captures the environment of the current pass by reference, which is sound because the
        // lambda does not outlive that pass.
        const auto run = [&environment](const QStringList& arguments) {
            return RunProgram(QStringList { "--json", "--appdata", kSampleAppData } + arguments,
                              environment);
        };
        const ProgramRun component = run({ "component", "demo", "404" });
        EXPECT_EQ(component.Json(), notFound) << rules;
        EXPECT_EQ(component.err, QByteArray()) << rules;
        // Covers a failing command, one that hands over work and a full check. With --json even
        // the failure belongs on standard output, so standard error stays empty for all three.
        for (const QStringList& arguments :
             { QStringList { "timestamp", "nolib" }, QStringList { "sync" },
               QStringList { "check", "demo" } }) {
            EXPECT_EQ(run(arguments).err, QByteArray())
                << rules << " " << arguments.join(' ').toStdString();
        }
    }
}

// syncable's answer and its note come from one lookup: a second lookup of a database that does
// not open would find the key's connection registered, and Qt would warn as it opens it.
TEST(DiagnosticProgramTest, SyncableMakesOneLookup)
{
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    // A folder under the database's name exists but cannot be opened as a file. This takes the
    // lookup past the test for a missing file and into a failed open, the case in which a second
    // lookup would show itself.
    library.MakeDatabaseAFolder();

    const ProgramRun run = RunProgram(InAppData({ "syncable", Key(library), "7", "1" }));

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.Out(), QStringLiteral("yes: no local copy\n"));
    const QStringList lines = run.Err().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for the note and one for the advice; a warning from Qt would be a third. This is an
    // ASSERT because the two at() calls below need both lines to exist.
    ASSERT_EQ(lines.size(), 2) << run.err.toStdString();
    // The text after the path is left open, as it comes from the driver and may differ between
    // releases.
    EXPECT_TRUE(lines.at(0).startsWith(
        QStringLiteral("zemvo-localdb: note: no local copy, because cannot open '")
        + library.DatabasePath() + QLatin1Char('\'')))
        << run.err.toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("zemvo-localdb: to fix: ")))
        << run.err.toStdString();
}

TEST(DiagnosticProgramTest, TimeStampErrorIsTheServicesMessage)
{
    const ProgramRun json
        = RunProgram({ "--json", "--appdata", EmptyAppData(), "timestamp", QStringLiteral(u"键") });
    // The key is not ASCII, so this also shows that the key passes through the command line, the
    // path and the message without being changed.
    const QString message = QStringLiteral("time stamp file not exist '") + EmptyAppData()
        + QStringLiteral(u"/键/ProductLibrary/time.txt'");
    EXPECT_EQ(json.exitCode, 1);
    // A failure to read the time stamp has only the member "error". It does not use the "found"
    // and "reason" pair that an unsuccessful component lookup gives.
    EXPECT_EQ(json.Json(), (QJsonObject { { "error", message } }));

    const ProgramRun text
        = RunProgram({ "--appdata", EmptyAppData(), "timestamp", QStringLiteral(u"键") });
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_EQ(text.out, QByteArray());
    // The same message as in JSON, with only the program's name in front and a line feed behind.
    EXPECT_EQ(text.Err(), QStringLiteral("zemvo-localdb: ") + message + QLatin1Char('\n'));
}

struct TimeStampCase
{
    ZEMVO_PRINT_CASE_BY_NAME(TimeStampCase)
    const char* name;
    // The same bytes serve as file content, expected text output and expected timestampText, so
    // they must be plain decimal digits with an optional minus sign and without a line end.
    QByteArray stored; ///< the first line of time.txt
    bool exactText; ///< whether --json also gives it as timestampText
};

class ProgramTimeStampTest : public ::testing::TestWithParam<TimeStampCase>
{ };

// A stored value is printed as it is, -1 included. Qt 5 writes JSON numbers as doubles: beyond
// 2^53, either way, the exact value comes as text as well.
TEST_P(ProgramTimeStampTest, PrintsTheStoredValue)
{
    const TimeStampCase& c = GetParam();
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    // The file's line ends in CR LF, while the program is expected to print the digits and a
    // single line feed. A carriage return that got through would fail the byte comparison below.
    library.WriteTimeStampBytes(c.stored + "\r\n");

    const ProgramRun text = RunProgram(InAppData({ "timestamp", Key(library) }));
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out, c.stored + "\n");
    EXPECT_EQ(text.err, QByteArray());
    const ProgramRun timestamp = RunProgram(InAppData({ "--json", "timestamp", Key(library) }));
    EXPECT_EQ(timestamp.exitCode, 0);
    const QJsonObject json = timestamp.Json();
    // Both sides are doubles, so this cannot see a lost last digit: 9007199254740993 rounds to
    // 9007199254740992 on both sides and the comparison holds. The exact digits are checked
    // through timestampText.
    EXPECT_EQ(json.value("timestamp").toDouble(), c.stored.toDouble());
    if (c.exactText) {
        EXPECT_EQ(json.value("timestampText").toString(), QString::fromLatin1(c.stored));
        // The check command reports the time stamp as well and has to give the same exact text for
        // it.
        const ProgramRun check = RunProgram(InAppData({ "--json", "check", Key(library) }));
        EXPECT_EQ(check.Json().value("timestampText").toString(), QString::fromLatin1(c.stored));
    } else {
        // The extra member must be absent where a double holds the value exactly, so that its
        // presence tells a reader that the number was rounded.
        EXPECT_FALSE(json.contains("timestampText")) << timestamp.out.toStdString();
    }
}

// The cases stand on both sides of each limit. Plus and minus 9007199254740992, which is 2^53, are
// exact as doubles and need no text; one step further out, 9007199254740993 is not exact and needs
// it.
INSTANTIATE_TEST_SUITE_P(
    DiagnosticProgramTest, ProgramTimeStampTest,
    ::testing::Values(TimeStampCase { "MinusOne", "-1", false },
                      TimeStampCase { "TwoToTheFiftyThird", "9007199254740992", false },
                      TimeStampCase { "BeyondTwoToTheFiftyThird", "9007199254740993", true },
                      TimeStampCase { "MinusTwoToTheFiftyThird", "-9007199254740992", false },
                      TimeStampCase { "BelowMinusTwoToTheFiftyThird", "-9007199254740993", true }),
    zemvo::test::CaseName());

// No library is set up for the key and no folder is given, yet status 0 is expected: the answer is
// about what was handed over. The "--" makes sure that -7 is read as the version and not as an
// option.
TEST(DiagnosticProgramTest, UpdateWithUnicodeIdAndNegativeVersion)
{
    const ProgramRun run = RunProgram(
        { "--json", "update", "k", QStringLiteral(u"组件"), "--", QStringLiteral("-7") });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(
        run.Json(),
        HandedOver("XOLUpdateComponentsCmd", QJsonObject { { QStringLiteral(u"组件"), -7 } }));
}

// ---------------------------------------------------------------------------------------------
// Usage errors

struct UsageCase
{
    ZEMVO_PRINT_CASE_BY_NAME(UsageCase)
    const char* name;
    // Run twice, once as it stands and once with --json in front, so the list must not contain
    // --json itself.
    QStringList arguments;
    // The bare reason. The text form adds the program's name before it and the hint after it,
    // while in JSON it is the whole value of "error".
    QString reason;
};

class ProgramUsageTest : public ::testing::TestWithParam<UsageCase>
{ };

// GNU's form: one line that says what is wrong, one that points to --help; with --json, the
// same reason as one object on standard output.
TEST_P(ProgramUsageTest, SaysWhatIsWrongAndExitsWithTwo)
{
    const UsageCase& c = GetParam();
    const ProgramRun text = RunProgram(c.arguments);
    EXPECT_EQ(text.exitCode, 2);
    EXPECT_EQ(text.out, QByteArray());
    EXPECT_EQ(text.Err(),
              QStringLiteral("zemvo-localdb: ") + c.reason
                  + QStringLiteral("\nTry 'zemvo-localdb --help' for more information.\n"));

    // The option has to go in front. Appended to a case that ends in "--appdata", it would follow
    // the option whose missing value is being tested. In front, it leaves the count of a command's
    // arguments as it was.
    const ProgramRun json = RunProgram(QStringList { QStringLiteral("--json") } + c.arguments);
    EXPECT_EQ(json.exitCode, 2);
    EXPECT_EQ(json.Json(), (QJsonObject { { "error", c.reason } }));
}

// Status 2 sets a wrong command line apart from an answer of no, which is 1. The argument count in
// a message leaves out the command, so "component k" has got 1. The versions 2147483648 and
// -2147483649 lie one step outside the 32-bit range on each side. A whole negative number is taken
// as an argument, but "-1.5" is not one and is reported as an unknown option, while "1.5" reaches
// the version check. A repeated --appdata is an error even with the same folder.
INSTANTIATE_TEST_SUITE_P(
    DiagnosticProgramTest, ProgramUsageTest,
    ::testing::Values(
        UsageCase { "NoCommand", {}, "no command given" },
        UsageCase { "UnknownCommand", { "lookup", "k", "7" }, "unknown command 'lookup'" },
        UsageCase {
            "UnknownOption", { "--verbose", "timestamp", "k" }, "unknown option '--verbose'" },
        UsageCase { "UnknownShortOption", { "-V" }, "unknown option '-V'" },
        UsageCase { "ValueForAFlag",
                    { "--must-exist=1", "syncable", "k", "7", "1" },
                    "option '--must-exist' takes no value" },
        UsageCase { "MissingArgument",
                    { "component", "k" },
                    "'component' takes KEY COMPONENT_ID, got 1 argument(s)" },
        UsageCase { "ExtraArgument",
                    { "timestamp", "k", "extra" },
                    "'timestamp' takes KEY, got 2 argument(s)" },
        UsageCase {
            "SyncTakesNothing", { "sync", "k" }, "'sync' takes no arguments, got 1 argument(s)" },
        UsageCase { "VersionNotANumber",
                    { "syncable", "k", "7", "x" },
                    "VERSION 'x' is not a whole decimal number in the 32-bit range" },
        UsageCase { "VersionHexadecimal",
                    { "syncable", "k", "7", "0x10" },
                    "VERSION '0x10' is not a whole decimal number in the 32-bit range" },
        UsageCase { "VersionWithPlus",
                    { "update", "k", "7", "+5" },
                    "VERSION '+5' is not a whole decimal number in the 32-bit range" },
        UsageCase { "VersionTooLarge",
                    { "update", "k", "7", "2147483648" },
                    "VERSION '2147483648' is not a whole decimal number in the 32-bit range" },
        UsageCase { "VersionTooSmall",
                    { "update", "k", "7", "-2147483649" },
                    "VERSION '-2147483649' is not a whole decimal number in the 32-bit range" },
        UsageCase { "VersionDecimal",
                    { "update", "k", "7", "1.5" },
                    "VERSION '1.5' is not a whole decimal number in the 32-bit range" },
        UsageCase {
            "NegativeDecimalIsAnOption", { "update", "k", "7", "-1.5" }, "unknown option '-1.5'" },
        UsageCase { "MustExistElsewhere",
                    { "component", "k", "7", "--must-exist" },
                    "option '--must-exist' belongs to 'syncable' only" },
        UsageCase { "AppDataWithoutFolder",
                    { "timestamp", "k", "--appdata" },
                    "option '--appdata' needs a folder" },
        UsageCase { "AppDataEmpty",
                    { "--appdata", "", "timestamp", "k" },
                    "option '--appdata' needs a folder" },
        UsageCase { "AppDataTwice",
                    { "--appdata", "/a", "timestamp", "k", "--appdata", "/a" },
                    "option '--appdata' given more than once" }),
    zemvo::test::CaseName());

TEST(DiagnosticProgramTest, HelpDescribesEveryExitStatusAndMessageFamily)
{
    const ProgramRun help = RunProgram({ "--help" });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, QByteArray());
    // The fragments stand for whole sections and message families of the help text, so it can be
    // reworded around them. The line feed and spaces around 0 and 1 match the entries of the
    // status list and not a digit elsewhere.
    for (const char* part :
         { "zemvo-localdb [--appdata DIR] [--json] check KEY", "Exit status:", "\n  0  ", "\n  1  ",
           "\n  2  a usage error", "zemvo-localdb: note:", "not found in library",
           "QSQLITE is not available", "verdict:", R"({"error": "..."})", "Try 'zemvo-localdb" }) {
        EXPECT_TRUE(help.out.contains(part)) << part;
    }
    EXPECT_TRUE(help.out.contains("--help | -h | --version"));
    // -h is --help, and --json makes it one object as for every other answer.
    EXPECT_EQ(RunProgram({ "-h" }).out, help.out);
    // Here --json comes after --help, so the program must read all of its options before it prints
    // anything.
    const ProgramRun json = RunProgram({ "--help", "--json" });
    EXPECT_EQ(json.exitCode, 0);
    // The JSON form wraps the very text of the plain form, so the two cannot drift apart.
    EXPECT_EQ(json.Json().value("usage").toString(), QString::fromUtf8(help.out));
}

TEST(DiagnosticProgramTest, VersionNamesTheProgramQtAndSQLite)
{
    const ProgramRun version = RunProgram({ "--version" });
    EXPECT_EQ(version.exitCode, 0);
    const QStringList lines = version.Out().split(QLatin1Char('\n'));
    // Guards the three at() calls below, which would abort the whole test program on a shorter
    // list.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QStringLiteral("zemvo-localdb ") + QStringLiteral(ZEMVO_VERSION));
    // qVersion() gives the Qt that this test process runs with. The expectation holds only while
    // the program under test is run with the same Qt library.
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("Qt %1 (built with ").arg(qVersion())))
        << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("SQLite 3."))) << lines.at(2).toStdString();
}

// ---------------------------------------------------------------------------------------------
// check on libraries as writers and installs leave them

// Every entry of a folder: a regular file by its digest, anything else by its kind.
QMap<QString, QByteArray> FolderState(const QString& folder)
{
    QMap<QString, QByteArray> state;
    // Hidden and System widen the listing. On Unix a FIFO is listed only with System, so without
    // it a FIFO in place of the database would not appear in the state at all.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Contents and names are compared, not times or permissions. A -wal, -shm or -journal file
        // that appears or goes away changes the map just as changed bytes do. A FIFO is recorded
        // by its kind because opening it for reading could block until a writer turns up.
        state.insert(
            entry.fileName(),
            entry.isFile() ? QCryptographicHash::hash(
                LocalLibraryFixture::ReadBytes(entry.filePath()), QCryptographicHash::Sha256)
                           : QByteArrayLiteral("(not a regular file)"));
    }
    return state;
}

// A FIFO where a file should be; removed again before the fixture looks at the folder.
class Fifo
{
public:
    explicit Fifo(QString path)
        : m_path(std::move(path))
    {
#ifdef Q_OS_UNIX
        // mkfifo fails when something already exists at the path and does not create parent
        // folders, so the library folder must be there and the place must be free. On other
        // systems m_made stays false.
        m_made = ::mkfifo(QFile::encodeName(m_path).constData(), 0644) == 0;
#endif
    }
    ~Fifo()
    {
        // Runs whether or not the FIFO was made; removing a path that does not exist only returns
        // false.
        QFile::remove(m_path);
    }
    // A copy would remove the path in its own destructor while the first object still counts on
    // it.
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;
    bool Made() const
    {
        return m_made;
    }

private:
    QString m_path;
    bool m_made = false;
};

// Names the conditions that MakeLibrary can build. A new value needs a branch there. It also needs
// an entry in the lists further down that pick out certain states, if a lookup changes its files,
// if its ids are numbers, or if a writer still runs at the end.
enum class State {
    Healthy,
    HotJournal,
    // WAL mode with no writer started: a reader has to create the -wal and -shm files itself. That
    // sets it apart from the next state, where a killed writer left them behind.
    WalAtRest,
    WalLeftByKilledWriter,
    Damaged,
    Unindexed,
    UnindexedLarge,
    NoTable,
    NoVersionColumn,
    NoIdColumn,
    NumericIds,
    NumericIdsWithoutTextColumns,
    RealIds,
    DamagedWithoutTable,
    NotADatabase,
    ComputedVersionOverflows,
    FifoDatabase,
    FifoTimeStamp,
    LockedByAWriter,
};

// Damages a database of a few pages: the first two (the header and schema among them) stay,
// every page after them is overwritten.
void OverwritePagesAfterTheSecond(LocalLibraryFixture& library)
{
    // Works on the raw file, so no process may have the database open with changes that are still
    // to be written.
    QByteArray bytes = LocalLibraryFixture::ReadBytes(library.DatabasePath());
    // SQLite stores the page size at offset 16 as two bytes, high byte first: 10 00 in hexadecimal
    // gives 16 * 256 = 4096. The casts keep a byte of 0x80 or more from turning negative before it
    // is shifted.
    const int pageSize = (static_cast<unsigned char>(bytes.at(16)) << 8)
        | static_cast<unsigned char>(bytes.at(17));
    // Makes sure that whole pages lie behind the two that stay. A failed ASSERT returns from this
    // helper only, so the test has to ask HasFatalFailure before it goes on.
    ASSERT_GT(bytes.size(), 3 * pageSize);
    // Begins at the third page. With 4096-byte pages that is offset 8192, and bytes 0 to 8191 keep
    // their content.
    for (int i = 2 * pageSize; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(0x5a);
    }
    library.WriteDatabaseBytes(bytes);
}

// Makes the library's files as the state has them. The writer and the FIFO, when the state
// needs them, live until the test ends.
void MakeLibrary(LocalLibraryFixture& library, State state, zemvo::test::WriterProcess& writer,
                 std::unique_ptr<Fifo>& fifo)
{
    // Written first for the states that do not test the time stamp, so that it adds no problem of
    // its own to the report. For FifoTimeStamp the path must stay free, since mkfifo fails on an
    // existing file.
    if (state != State::FifoTimeStamp) {
        library.WriteTimeStampBytes("5\r\n");
    }
    // The ASSERT and GTEST_SKIP macros below leave only this function. A caller must look at
    // HasFatalFailure, and at IsSkipped when it uses a FIFO state, before it relies on the
    // library.
    switch (state) {
    case State::Healthy:
        zemvo::test::CreateWriterLibrary(library, false);
        break;
    case State::HotJournal:
        zemvo::test::CreateWriterLibrary(library, false);
        ASSERT_TRUE(writer.Serve(library.DatabasePath(), QStringLiteral("journal")));
        // This version is committed, so it must survive. Together with the row that the library
        // starts with, it makes the two rows expected after the rollback.
        ASSERT_TRUE(writer.Append(1)) << writer.Errors().toStdString();
        // These rows stay uncommitted, yet are enough to push pages into the database file before
        // the kill. That leaves a journal which SQLite must roll back.
        ASSERT_TRUE(writer.Spill(2000)) << writer.Errors().toStdString();
        writer.Kill();
        library.AdoptDatabaseChanges();
        ASSERT_TRUE(QFileInfo::exists(library.DatabasePath() + QStringLiteral("-journal")));
        break;
    case State::WalAtRest:
        zemvo::test::CreateWriterLibrary(library, true);
        break;
    case State::WalLeftByKilledWriter:
        zemvo::test::CreateWriterLibrary(library, true);
        ASSERT_TRUE(writer.Serve(library.DatabasePath(), QStringLiteral("wal")));
        // Two commits on top of the starting row give three rows, the newest at version 2. They
        // are still in the -wal file when the writer is killed, which the assertion below relies
        // on.
        ASSERT_TRUE(writer.Append(1) && writer.Append(2)) << writer.Errors().toStdString();
        writer.Kill();
        ASSERT_TRUE(QFileInfo::exists(library.DatabasePath() + QStringLiteral("-wal")));
        break;
    case State::Damaged: {
        zemvo::test::CreateWriterLibrary(library, false);
        // printf with '%.200c' repeats the x 200 times, so 400 rows carry at least 80,000 bytes,
        // about 20 pages of 4096 bytes. The overwriting below therefore reaches a large part of
        // the table and index.
        library.ExecuteSql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 400) INSERT INTO ComponentId SELECT 'c' || i, i, "
                           "printf('%.200c', 'x'), 'p', 'c' FROM n;");
        OverwritePagesAfterTheSecond(library);
        break;
    }
    case State::Unindexed:
        // The table alone, without an index on it. One row keeps the cost of a full scan
        // negligible, so the missing index is reported only as a note.
        library.CreateComponentTable();
        library.AddComponent(QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("name-0"),
                             QStringLiteral("pub-0"), QStringLiteral("cat-0"));
        break;
    case State::UnindexedLarge:
        library.CreateComponentTable();
        // Fills the table with exactly as many rows as the limit, so the case also shows that the
        // limit itself already counts as a problem. Row 1 gets the id '7' for the lookup to find,
        // and the others are 'c2', 'c3' and so on.
        library.ExecuteSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + "
                                          "1 FROM n WHERE i < %1) INSERT INTO ComponentId "
                                          "SELECT CASE i WHEN 1 THEN '7' ELSE 'c' || i END, 0, "
                                          "'n', 'p', 'c' FROM n;")
                               .arg(zemvo::localdb::kUnindexedRowsProblem)
                               .toUtf8());
        break;
    case State::NoTable:
        library.ExecuteSql("CREATE TABLE Other (x);");
        break;
    case State::NoVersionColumn:
        // Still holds a row, so that counting rows works while the lookup's own query fails.
        library.ExecuteSql("CREATE TABLE ComponentId (Id TEXT, Name TEXT, PublicCompId TEXT, "
                           "CategoryCode TEXT);"
                           "INSERT INTO ComponentId VALUES ('7', 'n', 'p', 'c');");
        break;
    case State::NoIdColumn:
        // The column that should be Id is called Key here. Rows can still be counted, but no query
        // by Id can be prepared.
        library.ExecuteSql("CREATE TABLE ComponentId (Key TEXT, Version INTEGER, Name TEXT, "
                           "PublicCompId TEXT, CategoryCode TEXT);"
                           "INSERT INTO ComponentId VALUES ('7', 1, 'n', 'p', 'c');");
        break;
    case State::NumericIds:
        // No type, so no affinity: SQLite keeps 7 an integer, unequal to the text '7'.
        library.ExecuteSql("CREATE TABLE ComponentId (Id, Version INTEGER, Name TEXT, "
                           "PublicCompId TEXT, CategoryCode TEXT);"
                           "CREATE INDEX ComponentId_Id_Version ON ComponentId (Id, Version);"
                           "INSERT INTO ComponentId VALUES (7, 1, 'n', 'p', 'c');");
        break;
    case State::NumericIdsWithoutTextColumns:
        // Has two faults at once, ids stored as numbers and absent text columns, to show which of
        // them the verdict puts first.
        library.ExecuteSql("CREATE TABLE ComponentId (Id, Version INTEGER);"
                           "INSERT INTO ComponentId VALUES (7, 1);");
        break;
    case State::RealIds:
        // A fraction instead of a whole number, as SQLite stores it with a different type. A test
        // that looked for integers alone would miss it.
        library.ExecuteSql("CREATE TABLE ComponentId (Id, Version INTEGER, Name TEXT, "
                           "PublicCompId TEXT, CategoryCode TEXT);"
                           "CREATE INDEX ComponentId_Id_Version ON ComponentId (Id, Version);"
                           "INSERT INTO ComponentId VALUES (7.5, 1, 'n', 'p', 'c');");
        break;
    case State::DamagedWithoutTable: {
        // Big enough to be damaged in the same way, but without the table that lookups need. Both
        // findings are expected in one report.
        library.ExecuteSql("CREATE TABLE Other (x TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                           "ALL SELECT i + 1 FROM n WHERE i < 400) INSERT INTO Other SELECT "
                           "printf('%.200c', 'x') FROM n;");
        OverwritePagesAfterTheSecond(library);
        break;
    }
    case State::NotADatabase:
        // The content must not be empty, because SQLite accepts a file of zero bytes as an empty
        // database. These bytes lack SQLite's header, so the file is refused.
        library.WriteDatabaseBytes(QByteArray(2048, 'x'));
        break;
    case State::ComputedVersionOverflows:
        // abs() of the lowest 64-bit integer is an error, met only as the row is read.
        library.ExecuteSql("CREATE TABLE Stored (Id TEXT, Version INTEGER, Name TEXT, "
                           "PublicCompId TEXT, CategoryCode TEXT);"
                           "INSERT INTO Stored VALUES ('7', -9223372036854775808, 'n', 'p', 'c');"
                           "CREATE VIEW ComponentId AS SELECT Id, abs(Version) AS Version, Name, "
                           "PublicCompId, CategoryCode FROM Stored;");
        break;
    case State::FifoDatabase:
        // The folder has to exist first, since mkfifo creates only the last part of the path.
        library.MakeLibraryFolder();
        fifo = std::make_unique<Fifo>(library.DatabasePath());
        break;
    case State::FifoTimeStamp:
        zemvo::test::CreateWriterLibrary(library, false);
        fifo = std::make_unique<Fifo>(library.TimeStampPath());
        break;
    case State::LockedByAWriter:
        zemvo::test::CreateWriterLibrary(library, false);
        ASSERT_TRUE(writer.Serve(library.DatabasePath(), QStringLiteral("journal")));
        // The lock is held after this function returns, through all runs of the program, until the
        // test tells the writer to unlock.
        ASSERT_TRUE(writer.Lock()) << writer.Errors().toStdString();
        break;
    }
    // fifo is null for the other states, which therefore are not skipped. The skip marks the
    // running test, but its body still has to return by itself.
    if (fifo && !fifo->Made()) {
        GTEST_SKIP() << "no FIFO can be made here";
    }
}

struct CheckCase
{
    ZEMVO_PRINT_CASE_BY_NAME(CheckCase)
    const char* name;
    State state;
    // Zero also stands for the expected "healthy": the test derives that member from the status.
    int exitCode;
    // Separate from the exit status, because a library can have a problem and still answer
    // lookups. UnindexedLarge, for example, has status 1 and is usable.
    bool usable;
    // Minus one stands for a count that could not be made, as with a damaged or locked database.
    qint64 rows; ///< as the next lookup will see them
    const char* verdictStart;
    const char* problemOrNote; ///< part of a problem's or a note's text
    int componentVersion; ///< what the lookup of "7" finds afterwards; -1: nothing
    const char* lookupReason = ""; ///< part of the service's reason when it finds nothing
    // Goes into the generated key, and so into the folder name. A case can use it to put awkward
    // characters into the path.
    const wchar_t* keyStem = L"key";
    // Empty means that this case does not check the wording; the comparison of check's advice with
    // that of the lookup still takes place.
    const char* fix = ""; ///< part of the first problem's fix, which the lookups repeat
};

class ProgramCheckTest : public ::testing::TestWithParam<CheckCase>
{ };

// Joins the problems and the notes, so a case can name its text without saying which of the two it
// should be. The advice is not included.
QString Texts(const QJsonObject& check)
{
    QStringList texts;
    for (const auto& problem : check.value("problems").toArray()) {
        texts << problem.toObject().value("what").toString();
    }
    for (const auto& note : check.value("notes").toArray()) {
        texts << note.toString();
    }
    return texts.join(QLatin1Char('\n'));
}

// check leaves every file as it found it, agrees with the lookup that follows, and ends in one
// verdict that matches its exit status.
TEST_P(ProgramCheckTest, TellsTheTruthAndChangesNothing)
{
    // The order of the steps matters: build the library, record the folder, run check in both
    // forms, compare the folder, and only then run the lookups, since those may write to the
    // files.
    const CheckCase& c = GetParam();
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey(c.keyStem));
    zemvo::test::WriterProcess writer;
    // Locals are destroyed in reverse order, so the FIFO goes first, then the writer, and the
    // library last. Declared in another order, the library could be torn down while a FIFO or a
    // running process still uses its folder.
    std::unique_ptr<Fifo> fifo;
    MakeLibrary(library, c.state, writer, fifo);
    // Needed because an ASSERT or a skip inside MakeLibrary returns only from there; without it
    // the test would go on with a half-built library.
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    const QMap<QString, QByteArray> before = FolderState(library.LibraryFolder());

    const ProgramRun json = RunProgram(InAppData({ "--json", "check", Key(library) }));
    const QJsonObject check = json.Json();
    const ProgramRun text = RunProgram(InAppData({ "check", Key(library) }));
    // One comparison after both runs covers the JSON and the text form. It has to come before the
    // first lookup.
    EXPECT_EQ(FolderState(library.LibraryFolder()), before);

    EXPECT_EQ(json.exitCode, c.exitCode) << json.out.toStdString();
    EXPECT_EQ(text.exitCode, c.exitCode);
    EXPECT_EQ(check.value("healthy").toBool(), c.exitCode == 0);
    EXPECT_EQ(check.value("usable").toBool(), c.usable);
    // The default of -2 keeps an absent or non-numeric member apart from the -1 that cases expect
    // for an unknown count.
    EXPECT_EQ(check.value("rows").toInt(-2), c.rows);
    EXPECT_TRUE(check.value("verdict").toString().startsWith(QLatin1String(c.verdictStart)))
        << check.value("verdict").toString().toStdString();
    EXPECT_TRUE(Texts(check).contains(QString::fromUtf8(c.problemOrNote)))
        << Texts(check).toStdString();
    // Looks at the first problem only, which is also the one whose advice the lookup is expected
    // to repeat.
    if (*c.fix != '\0') {
        const QString fix
            = check.value("problems").toArray().first().toObject().value("fix").toString();
        EXPECT_TRUE(fix.contains(QString::fromUtf8(c.fix))) << fix.toStdString();
    }
    const QStringList lines = text.Out().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // The last line is what a reader sees first after a long report, so the verdict must stay
    // there and say the same as the JSON form.
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("verdict:")));
    EXPECT_TRUE(lines.last().contains(check.value("verdict").toString()));
    EXPECT_FALSE(text.Out().contains(QStringLiteral("usable:              yes")) && c.exitCode == 0
                 && !c.usable);

    // The service's lookup, which may roll a journal back or checkpoint a WAL.
    const ProgramRun lookup = RunProgram(InAppData({ "--json", "component", Key(library), "7" }));
    // syncable's answer and reason rest on one lookup, and agree with component's.
    const ProgramRun syncable
        = RunProgram(InAppData({ "--json", "syncable", Key(library), "7", "1" }));
    // A negative expectation means the lookup finds nothing. In that case the reason and the
    // advice are compared; otherwise the versions are.
    if (c.componentVersion < 0) {
        const QString reason = lookup.Json().value("reason").toString();
        EXPECT_EQ(lookup.Json().value("found"), false) << lookup.out.toStdString();
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.lookupReason))) << reason.toStdString();
        // What a lookup's reason shows how to mend, it advises as check does; ids stored as
        // numbers only check sees, and the lookup that misses them does not guess.
        const bool numericIds = c.state == State::NumericIds
            || c.state == State::NumericIdsWithoutTextColumns || c.state == State::RealIds;
        if (numericIds) {
            EXPECT_FALSE(lookup.Json().contains("fix")) << lookup.out.toStdString();
        } else {
            // An ASSERT, so that a missing member is reported as such and is not compared as an
            // undefined value.
            ASSERT_TRUE(lookup.Json().contains("fix")) << lookup.out.toStdString();
            EXPECT_EQ(lookup.Json().value("fix"),
                      check.value("problems").toArray().first().toObject().value("fix"))
                << lookup.out.toStdString();
        }
        // Holds for numeric ids as well: neither answer then has the member, and two undefined
        // values compare equal.
        EXPECT_EQ(syncable.Json().value("fix"), lookup.Json().value("fix"))
            << syncable.out.toStdString();
        // A lookup that fails counts as no local copy, so the answer is still true. The note is
        // what tells a failure from a library that simply lacks the component.
        EXPECT_EQ(syncable.Json().value("syncable"), true);
        EXPECT_EQ(syncable.Json().value("reason").toString(), QStringLiteral("no local copy"));
        EXPECT_TRUE(
            syncable.Json().value("note").toString().contains(QString::fromUtf8(c.lookupReason)))
            << syncable.out.toStdString();
    } else {
        EXPECT_EQ(lookup.Json().value("version").toInt(), c.componentVersion)
            << lookup.out.toStdString();
        // The default of -1 matters: a missing localVersion would otherwise read as 0, which is
        // the very version several cases expect.
        EXPECT_EQ(syncable.Json().value("localVersion").toInt(-1), c.componentVersion)
            << syncable.out.toStdString();
    }
    // In these two states the lookup above has changed the database file, by the rollback or by
    // the checkpoint. The fixture is told so before it goes out of scope.
    if (c.state == State::HotJournal || c.state == State::WalLeftByKilledWriter) {
        library.AdoptDatabaseChanges();
    }
    if (c.state == State::LockedByAWriter) {
        // Released only now, as each run above had to meet the lock. The writer is then ended in
        // the orderly way and not killed.
        EXPECT_TRUE(writer.Unlock() && writer.Quit()) << writer.Errors().toStdString();
    }
}

#ifdef Q_OS_WIN
// No Windows file name holds a '?'.
const wchar_t kUriCharactersKey[] = L"k&#%\u7ec4 x";
#else
// In a URI a "?" starts the query, a "#" the fragment and a "%" an escape, so a path put in
// unencoded would be cut short or name another file. The space and the non-ASCII letter test the
// rest of the encoding.
const wchar_t kUriCharactersKey[] = L"k?#%\u7ec4 x";
#endif

// The row counts follow from how the states are built. Healthy has the starting row, at version 0.
// HotJournal has 2, as version 1 was committed and the spilled rows do not count.
// WalLeftByKilledWriter has 3, for versions 0, 1 and 2. Cases with exit status 0 may still expect
// a note, since notes do not make a library unhealthy.
INSTANTIATE_TEST_SUITE_P(
    DiagnosticProgramTest, ProgramCheckTest,
    ::testing::Values(
        CheckCase { "Healthy", State::Healthy, 0, true, 1, "healthy", "", 0 },
        CheckCase { "HotJournal", State::HotJournal, 0, true, 2, "healthy",
                    "a writer stopped in the middle of a transaction; the next lookup will roll "
                    "it back to the last committed state",
                    1 },
        CheckCase { "WalAtRest", State::WalAtRest, 0, true, 1, "healthy",
                    "SQLite creates ProductLibrary.db3-wal and ProductLibrary.db3-shm", 0 },
        // The immutable connection names the file by a URI: these must not be read as its parts.
        CheckCase { "WalAtRestKeyWithUriCharacters", State::WalAtRest, 0, true, 1, "healthy",
                    "SQLite creates ProductLibrary.db3-wal", 0, "", kUriCharactersKey },
        CheckCase { "WalLeftByKilledWriter", State::WalLeftByKilledWriter, 0, true, 3, "healthy",
                    "ProductLibrary.db3-wal holds commits not yet in the database file", 2 },
        CheckCase { "Damaged", State::Damaged, 1, false, -1, "not usable: the database is damaged",
                    "PRAGMA quick_check", -1, "malformed" },
        // A missing index costs a host only in a library of many rows.
        CheckCase { "Unindexed", State::Unindexed, 0, true, 1, "healthy",
                    "no index serves the lookup: each lookup reads its one row,", 0 },
        CheckCase { "UnindexedLarge", State::UnindexedLarge, 1, true,
                    zemvo::localdb::kUnindexedRowsProblem, "usable, with 1 problem(s)",
                    "no index serves the lookup: each lookup reads all ", 0 },
        CheckCase { "NoTable", State::NoTable, 1, false, -1,
                    "not usable: the database has no table ComponentId", "", -1,
                    "no such table: ComponentId" },
        // The query names Id and Version: without either every lookup fails on it.
        CheckCase { "NoVersionColumn", State::NoVersionColumn, 1, false, 1,
                    "not usable: every lookup fails on its query", "no such column: Version", -1,
                    "no such column: Version" },
        CheckCase { "NoIdColumn", State::NoIdColumn, 1, false, 1,
                    "not usable: every lookup fails on its query", "no such column: Id", -1,
                    "no such column: Id", L"key", "with the columns Id, Version" },
        // SQLite's result code 1 once the query runs: no column is missing, a value fails.
        CheckCase { "ComputedVersionOverflows", State::ComputedVersionOverflows, 1, false, 1,
                    "not usable: every lookup fails on its query", "integer overflow", -1,
                    "integer overflow", L"key", "a writer that stores plain values" },
        CheckCase { "NumericIds", State::NumericIds, 1, false, 1,
                    "not usable: 1 of 1 rows store their Id as a number (7, say)",
                    "lookups, which ask for the id as text, do not find them", -1,
                    "no row with that id" },
        // The verdict leads with what makes the library unusable, not with what it lacks.
        CheckCase { "NumericIdsWithoutTextColumns", State::NumericIdsWithoutTextColumns, 1, false,
                    1, "not usable: 1 of 1 rows store their Id as a number (7, say)",
                    "table ComponentId lacks Name, PublicCompId, CategoryCode", -1,
                    "no row with that id" },
        CheckCase { "RealIds", State::RealIds, 1, false, 1,
                    "not usable: 1 of 1 rows store their Id as a number (7.5, say)",
                    "lookups, which ask for the id as text, do not find them", -1,
                    "no row with that id" },
        CheckCase { "DamagedWithoutTable", State::DamagedWithoutTable, 1, false, -1,
                    "not usable: the database is damaged", "no table ComponentId", -1,
                    "no such table: ComponentId" },
        // SQLite's result code 26.
        CheckCase { "NotADatabase", State::NotADatabase, 1, false, -1,
                    "not usable: the database does not open: ", "file is not a database", -1,
                    "file is not a database", L"key", "with a good copy" },
        CheckCase { "FifoDatabase", State::FifoDatabase, 1, false, -1,
                    "not usable: ", "is not a regular file", -1, "" },
        // The service's own message: it reads only a regular file.
        CheckCase { "FifoTimeStamp", State::FifoTimeStamp, 1, true, 1, "usable, with 1 problem(s)",
                    "the time stamp does not read: fail to open file '", 0 },
        // Each read waits out the driver's busy timeout of 5 s.
        CheckCase { "LockedByAWriter", State::LockedByAWriter, 1, false, -1,
                    "not usable: another process holds a lock on the database", "", -1,
                    "database is locked" }),
    zemvo::test::CaseName());

TEST(DiagnosticProgramTest, CheckOfTheSampleLibrary)
{
    const QString database
        = kSampleAppData + QStringLiteral("/demo/ProductLibrary/ProductLibrary.db3");
    // The sample library is shared with many other tests, so it must be untouched by check; the
    // folder is compared again after the run.
    const QMap<QString, QByteArray> before = FolderState(QFileInfo(database).path());

    const ProgramRun run = RunProgram({ "--json", "--appdata", kSampleAppData, "check", "demo" });
    const QJsonObject json = run.Json();

    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_EQ(json.value("databasePath").toString(), database);
    EXPECT_TRUE(json.value("databaseExists").toBool());
    EXPECT_EQ(json.value("timeStampPath").toString(),
              kSampleAppData + QStringLiteral("/demo/ProductLibrary/time.txt"));
    EXPECT_TRUE(json.value("databaseOpens").toBool());
    EXPECT_EQ(json.value("integrity").toString(), QStringLiteral("ok"));
    // The whole object is compared: one entry for each column that the report covers, with true
    // where the table has it.
    EXPECT_EQ(json.value("columns").toObject(),
              (QJsonObject { { "Id", true },
                             { "Version", true },
                             { "Name", true },
                             { "PublicCompId", true },
                             { "CategoryCode", true } }));
    // More rows than distinct ids, because a component can be stored in several versions and a
    // lookup picks the newest.
    EXPECT_EQ(json.value("rows").toInt(), 8);
    EXPECT_EQ(json.value("distinctIds").toInt(), 5);
    EXPECT_TRUE(json.value("indexed").toBool());
    EXPECT_FALSE(json.contains("suggestedIndex"));
    // The plan must name the index itself. The "indexed" flag alone would not show which index
    // SQLite chose.
    EXPECT_TRUE(
        json.value("queryPlan").toArray().first().toString().contains("ComponentId_Id_Version"));
    // Goes through a variant because toInt() is limited to 32 bits: 1671234567890 is larger than
    // 2147483647 and would come back as the default 0.
    EXPECT_EQ(json.value("timestamp").toVariant().toLongLong(), 1671234567890LL);
    EXPECT_EQ(json.value("problems").toArray(), QJsonArray());
    EXPECT_EQ(FolderState(QFileInfo(database).path()), before);

    const QJsonObject environment = json.value("environment").toObject();
    EXPECT_EQ(environment.value("qt").toString(), QString::fromLatin1(qVersion()));
    EXPECT_TRUE(environment.value("sqlite").toString().startsWith(QLatin1String("3.")));
    EXPECT_FALSE(environment.value("pluginFolders").toArray().isEmpty());
    EXPECT_EQ(environment.value("appData").toString(), kSampleAppData);
    // Tells which source won, not just which folder, so that a stray environment variable can be
    // recognized from the report.
    EXPECT_EQ(environment.value("appDataFrom").toString(), QStringLiteral("--appdata"));
}

TEST(DiagnosticProgramTest, CheckSuggestsTheIndexALibraryLacks)
{
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    // The index on Id alone is a near miss: it finds the rows of an id but does not order them by
    // version. The test expects it to count as not indexed. The table also lacks two of the text
    // columns.
    library.ExecuteSql("CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT);"
                       "CREATE INDEX OnlyId ON ComponentId (Id);"
                       "INSERT INTO ComponentId VALUES ('7', 1, 'n');"
                       "INSERT INTO ComponentId VALUES ('7', 2, 'n');");
    library.WriteTimeStampBytes("5");

    const ProgramRun run = RunProgram(InAppData({ "--json", "check", Key(library) }));
    const QJsonObject json = run.Json();

    // Status 1 together with usable true: the library has a problem, but lookups still work.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(json.value("indexed").toBool());
    EXPECT_TRUE(json.value("usable").toBool());
    EXPECT_EQ(json.value("columns").toObject().value("PublicCompId"), false);
    EXPECT_EQ(json.value("rows").toInt(), 2);
    EXPECT_EQ(json.value("distinctIds").toInt(), 1);
    // A complete statement that can be run as it stands, with Id before Version: first the rows of
    // one id, then their order by version.
    EXPECT_EQ(json.value("suggestedIndex").toString(),
              QStringLiteral("CREATE INDEX ComponentId_Id_Version ON ComponentId (Id, Version);"));
    EXPECT_EQ(json.value("problems").toArray().size(), 1);
    EXPECT_EQ(json.value("timestamp").toInt(), 5);
}

struct PlanCase
{
    ZEMVO_PRINT_CASE_BY_NAME(PlanCase)
    const char* name;
    State state;
    const char* planStep; ///< part of the plan's first step; empty: SQLite gives no plan
    // The whole value after "indexed:" in the text report, compared exactly and not as a part.
    const char* indexedText;
};

class ProgramPlanTest : public ::testing::TestWithParam<PlanCase>
{ };

// The plan comes from the schema alone: check shows it whenever SQLite gives one, also where
// the lookup itself fails, and says "no" only for an index it found missing.
TEST_P(ProgramPlanTest, CheckShowsThePlanHoweverTheLookupEnds)
{
    const PlanCase& c = GetParam();
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    zemvo::test::WriterProcess writer;
    std::unique_ptr<Fifo> fifo;
    MakeLibrary(library, c.state, writer, fifo);
    // Stops here if the library could not be built. Neither state used with this test needs a
    // FIFO, so there is no skip to look for.
    ASSERT_FALSE(HasFatalFailure());

    const QJsonObject json = RunProgram(InAppData({ "--json", "check", Key(library) })).Json();
    const QString text = RunProgram(InAppData({ "check", Key(library) })).Out();

    // Both cases rest on a lookup that fails; if it ran, the test would say nothing about plans
    // shown in spite of a failure.
    EXPECT_FALSE(json.value("lookupRuns").toBool());
    const QJsonArray plan = json.value("queryPlan").toArray();
    // An index may be suggested only where one was found missing. A failed lookup or an absent
    // plan is no evidence of that.
    EXPECT_FALSE(json.contains("suggestedIndex"));
    if (*c.planStep == '\0') {
        EXPECT_EQ(plan, QJsonArray());
        // JSON null is a third answer beside true and false, for a question that could not be
        // settled. isNull() is false for an absent member, so the member has to be there.
        EXPECT_TRUE(json.value("indexed").isNull())
            << json.value("indexed").toVariant().toString().toStdString();
    } else {
        ASSERT_FALSE(plan.isEmpty());
        EXPECT_TRUE(plan.first().toString().contains(QString::fromUtf8(c.planStep)))
            << plan.first().toString().toStdString();
        EXPECT_EQ(json.value("indexed"), true);
        EXPECT_TRUE(text.contains(QStringLiteral("query plan:"))) << text.toStdString();
    }
    // The multiline option lets ^ and $ match at each line of the report, and " +" skips the
    // padding of the column. If no line matches, captured(1) is empty and the comparison fails, as
    // no case expects an empty text.
    const QRegularExpression indexedLine(QStringLiteral("^indexed: +(.*)$"),
                                         QRegularExpression::MultilineOption);
    EXPECT_EQ(indexedLine.match(text).captured(1), QString::fromUtf8(c.indexedText))
        << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    DiagnosticProgramTest, ProgramPlanTest,
    ::testing::Values(
        // The table's and the index's pages overwritten, the schema intact.
        PlanCase { "Damaged", State::Damaged,
                   "SEARCH ComponentId USING INDEX ComponentId_Id_Version (Id=?)", "yes" },
        // The query names a column the table lacks: SQLite plans nothing.
        PlanCase { "NoVersionColumn", State::NoVersionColumn, "",
                   "not found out: SQLite gave no query plan" }),
    zemvo::test::CaseName());

TEST(DiagnosticProgramTest, CheckOfAMissingLibraryCreatesNothing)
{
    // Uses the folder shared by several tests with a key that none of them creates. The last
    // assertion shows that check made no folder for it.
    const ProgramRun run = RunProgram({ "--appdata", EmptyAppData(), "check", "absent" });

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.Out().contains(QStringLiteral("database exists:   no\n")))
        << run.out.toStdString();
    EXPECT_TRUE(run.Out().contains(QStringLiteral("verdict:           not usable: the library has "
                                                  "no database: ")));
    // A file that is not there is no file that is not a regular one.
    EXPECT_FALSE(run.Out().contains(QStringLiteral("not a regular file"))) << run.out.toStdString();
    EXPECT_TRUE(QDir(EmptyAppData()).isEmpty());
}

TEST(DiagnosticProgramTest, CheckReportsAFileThatIsNoDatabase)
{
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    // The file exists and is not empty, so the report has to tell "exists" from "opens" and give
    // SQLite's error in a member of its own.
    library.WriteDatabaseBytes(QByteArray(2048, 'x'));

    const ProgramRun run = RunProgram(InAppData({ "--json", "check", Key(library) }));
    const QJsonObject json = run.Json();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(json.value("databaseExists").toBool());
    EXPECT_FALSE(json.value("databaseOpens").toBool());
    EXPECT_FALSE(json.value("databaseError").toString().isEmpty());
    EXPECT_TRUE(json.value("verdict").toString().startsWith(
        QStringLiteral("not usable: the database does not open: ")));
}

// PRAGMA quick_check that cannot run at all: a writer's CHECK constraint calls a function of the
// writer's own, which the read-write connection on the copy of a WAL library must compile (a
// read-only one skips the constraints). The integrity line is SQLite's error, not a summary.
TEST(DiagnosticProgramTest, CheckNamesWhyTheIntegrityCheckFailed)
{
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    zemvo::test::CreateWriterLibrary(library, true);
    // A CREATE TABLE that names an unknown function is refused, so the table is made with a valid
    // constraint and its stored text is then replaced through writable_schema. Connections opened
    // later read the new text from the schema.
    library.ExecuteSql("CREATE TABLE Other (x CHECK (x <> 0)); PRAGMA writable_schema = ON;"
                       "UPDATE sqlite_master SET sql = 'CREATE TABLE Other (x CHECK "
                       "(zemvo_writers_own(x)))' WHERE name = 'Other';");
    zemvo::test::WriterProcess writer;
    // The killed writer leaves a -wal file with a commit in it. The expectation on "readThrough"
    // below depends on this, as it requires that check worked on a copy.
    ASSERT_TRUE(writer.Serve(library.DatabasePath(), QStringLiteral("wal")));
    ASSERT_TRUE(writer.Append(1)) << writer.Errors().toStdString();
    writer.Kill();
    ASSERT_TRUE(QFileInfo::exists(library.DatabasePath() + QStringLiteral("-wal")));

    const QJsonObject json = RunProgram(InAppData({ "--json", "check", Key(library) })).Json();
    const QString integrity = json.value("integrity").toString();
    // Matches only the part with the function's name, because SQLite words the beginning of this
    // error differently depending on where it meets the function.
    EXPECT_TRUE(integrity.contains(QStringLiteral("function: zemvo_writers_own")))
        << integrity.toStdString();
    EXPECT_TRUE(json.value("readThrough").toString().startsWith(QStringLiteral("a copy")));
    // The same text must also stand among the problems or notes, so that a reader who skips the
    // integrity line still sees it.
    EXPECT_TRUE(Texts(json).contains(integrity)) << Texts(json).toStdString();
    // What the killed writer left, and check left as it was.
    QFile::remove(library.DatabasePath() + QStringLiteral("-wal"));
    QFile::remove(library.DatabasePath() + QStringLiteral("-shm"));
}

// Where the application-data folder came from: the option, the environment or the default.
TEST(DiagnosticProgramTest, CheckNamesWhereTheFolderCameFrom)
{
    QProcessEnvironment environment = ProgramEnvironment();
    const QTemporaryDir home;
    // Moves the default data folder into a temporary one, so the runs without a folder option
    // neither see nor touch the data of the user who runs the tests. The data folder below it is
    // not created on purpose: the last assertion checks that it does not appear.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    const auto from = [](const ProgramRun& run) {
        return run.Json().value("environment").toObject().value("appDataFrom").toString();
    };
    EXPECT_EQ(from(RunProgram({ "--json", "check", "k" }, environment)), QStringLiteral("default"));
    // Sets the variable to an empty value, which must count as not set. Otherwise the program
    // would take an empty path for its folder.
    environment.insert(QStringLiteral("QORV_LOCAL_APPDATA"), QString());
    EXPECT_EQ(from(RunProgram({ "--json", "check", "k" }, environment)), QStringLiteral("default"));
    environment.insert(QStringLiteral("QORV_LOCAL_APPDATA"), EmptyAppData());
    const ProgramRun fromEnvironment = RunProgram({ "--json", "check", "k" }, environment);
    EXPECT_EQ(from(fromEnvironment), QStringLiteral("QORV_LOCAL_APPDATA"));
    EXPECT_EQ(fromEnvironment.Json().value("environment").toObject().value("appData").toString(),
              EmptyAppData());
    // The variable is still set, so this also shows that the option goes before it. Both name the
    // same folder, and only "appDataFrom" can tell them apart.
    EXPECT_EQ(
        from(RunProgram({ "--json", "--appdata", EmptyAppData(), "check", "k" }, environment)),
        QStringLiteral("--appdata"));
    EXPECT_TRUE(QDir(home.path()).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Qt's SQLite driver not deployed

// A copy of the program beside a qt.conf whose plugin folder is empty, as on an install that
// lacks sqldrivers/; its libraries are found as the original finds them.
class ProgramWithoutDriver
{
public:
    // Builds a small install tree with bin, plugins and a link to the libraries. A constructor
    // cannot return a result, so failures end up in m_ready, which a test has to check before it
    // calls Answer.
    ProgramWithoutDriver()
    {
        const QFileInfo original(ProgramPath());
        const QString bin = m_prefix.filePath(QStringLiteral("bin"));
        m_plugins = m_prefix.filePath(QStringLiteral("plugins"));
        QDir().mkpath(bin);
        QDir().mkpath(m_plugins);
        m_program = bin + QLatin1Char('/') + original.fileName();
        const QString libraries = original.absolutePath() + QStringLiteral("/../")
            + QStringLiteral(ZEMVO_INSTALL_LIBDIR);
        // The folder exists beside an installed program but may not exist for one in the build
        // tree, which then needs no link. canonicalFilePath() removes the "/../", so the link does
        // not depend on how the path was written.
        if (QFileInfo(libraries).isDir()) {
            QFile::link(QFileInfo(libraries).canonicalFilePath(),
                        m_prefix.filePath(QStringLiteral(ZEMVO_INSTALL_LIBDIR)));
        }
        // Qt reads a qt.conf that lies beside the executable, and its Plugins entry replaces the
        // plugin folder built into Qt. That is why the program has to be copied: the original
        // would not find this file.
        QFile conf(bin + QStringLiteral("/qt.conf"));
        // The chain stops at the first step that fails, so m_ready is true only if all of them
        // worked. QFile::copy takes over the permissions, which keeps the copy executable. The
        // conf file is flushed and closed as the constructor ends, before the program can run.
        m_ready = QFile::copy(original.filePath(), m_program) && conf.open(QIODevice::WriteOnly)
            && conf.write("[Paths]\nPlugins = " + QFile::encodeName(m_plugins) + "\n") > 0;
    }

    ProgramRun Answer(const QStringList& arguments) const
    {
        QProcessEnvironment environment = ProgramEnvironment();
        // Qt searches the folders in this variable in addition to those from qt.conf. If it were
        // passed on, the real driver could be found after all.
        environment.remove(QStringLiteral("QT_PLUGIN_PATH"));
#ifdef Q_OS_WIN
        // The project's DLLs are beside the original program.
        environment.insert(QStringLiteral("PATH"),
                           QDir::toNativeSeparators(QFileInfo(ProgramPath()).absolutePath())
                               + QLatin1Char(';') + environment.value(QStringLiteral("PATH")));
#endif
        return RunProgram(arguments, environment, m_program);
    }
    bool Ready() const
    {
        return m_ready;
    }
    QString Plugins() const
    {
        return m_plugins;
    }

private:
    // Owns the whole tree and deletes it on destruction, so the object must outlive each run of
    // the copy. As the first member it exists before the constructor body fills in the paths.
    QTemporaryDir m_prefix;
    QString m_plugins;
    QString m_program;
    bool m_ready = false;
};

enum class Plugin {
    None, ///< sqldrivers/ is empty
    TextFile, ///< a file of the plugin's name that is no library, which Qt never lists
    WithoutItsSqlite, ///< Qt's own driver, whose SQLite library is missing: listed, not loaded
};

#ifdef Q_OS_WIN
const QString kPluginFile = QStringLiteral("qsqlite.dll");
#else
const QString kPluginFile = QStringLiteral("libqsqlite.so");
#endif

// A copy of Qt's own SQLite driver in the folder, with the name of the SQLite library it loads
// changed to one that no library has; an empty text, or why there is no such copy.
QString PlaceDriverWithoutItsSqlite(const QString& folder)
{
#ifdef Q_OS_WIN
    const QByteArray sqlite = QByteArrayLiteral("sqlite3.dll");
    const QByteArray absent = QByteArrayLiteral("sqlnone.dll");
#else
    const QByteArray sqlite = QByteArrayLiteral("libsqlite3.so.0");
    const QByteArray absent = QByteArrayLiteral("libsqlnone.so.0");
#endif
    // These are the plugin folders of the test process itself, where its own Qt finds the real
    // driver. The first folder that holds a driver decides the outcome.
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    for (const QString& path : libraryPaths) {
        const QString driver = path + QStringLiteral("/sqldrivers/") + kPluginFile;
        if (!QFileInfo::exists(driver)) {
            continue;
        }
        QByteArray bytes = LocalLibraryFixture::ReadBytes(driver);
        // A driver built with SQLite inside does not name an outside library, so there is nothing
        // to make unloadable. The returned text becomes the reason for skipping.
        if (!bytes.contains(sqlite)) {
            return driver + QStringLiteral(" carries SQLite inside");
        }
        // The two names have the same length, 15 characters on Unix and 11 on Windows. A
        // replacement of another length would move the bytes behind it and break the offsets in
        // the binary, and Qt would then reject the file for a different reason than the one under
        // test.
        bytes.replace(sqlite, absent);
        QFile copy(folder + QLatin1Char('/') + kPluginFile);
        // A short write counts as a failure too, because a truncated library would also fail to
        // load in a different way.
        if (!QDir().mkpath(folder) || !copy.open(QIODevice::WriteOnly)
            || copy.write(bytes) != bytes.size()) {
            return QStringLiteral("cannot write ") + copy.fileName();
        }
        return QString();
    }
    return QStringLiteral("no Qt SQLite driver in ") + libraryPaths.join(QStringLiteral(", "));
}

// A Windows host ships the driver with itself; Debian's package is named only where it applies.
const QString kWindowsDriverFix
    = QStringLiteral("ship sqldrivers/qsqlite.dll beside the executable or in one of the plugin "
                     "folders Qt searched, and the sqlite3.dll it loads where Qt uses the "
                     "system's SQLite");
#ifdef Q_OS_WIN
const QString kDriverFix = kWindowsDriverFix;
#else
// Both "%1" marks are filled by the single arg() call, so Qt 5 gives libqt5sql5-sqlite. The call
// applies to this literal only, and the Windows part is appended afterwards.
const QString kDriverFix = QStringLiteral("install Debian's package libqt%1sql%1-sqlite, or ship "
                                          "sqldrivers/libqsqlite.so in one of the plugin folders "
                                          "Qt searched; on Windows ")
                               .arg(QT_VERSION_MAJOR)
    + kWindowsDriverFix;
#endif

struct DriverCase
{
    ZEMVO_PRINT_CASE_BY_NAME(DriverCase)
    const char* name;
    // Only the command and its arguments. The test puts the folder option in front and, for its
    // second run, --json before that.
    QStringList arguments;
    bool messageOnStandardError; ///< check says it on standard output, in its report
    Plugin plugin = Plugin::None;
};

class ProgramWithoutDriverTest : public ::testing::TestWithParam<DriverCase>
{ };

// Runs one command against an install without a working driver, in text and in JSON form. In each
// case status 1 and a single explanation are expected.
TEST_P(ProgramWithoutDriverTest, SaysOnceWhatIsMissingAndWhatToInstall)
{
    const DriverCase& c = GetParam();
    const ProgramWithoutDriver install;
    ASSERT_TRUE(install.Ready());
    if (c.plugin == Plugin::TextFile) {
        // The folder is made here because the install starts with an empty plugins folder. The
        // file object closes at the end of the block, so its content is on disk before the program
        // runs.
        ASSERT_TRUE(QDir(install.Plugins()).mkpath(QStringLiteral("sqldrivers")));
        QFile broken(install.Plugins() + QStringLiteral("/sqldrivers/") + kPluginFile);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly) && broken.write("not a plugin") > 0);
    }
    if (c.plugin == Plugin::WithoutItsSqlite) {
        const QString why
            = PlaceDriverWithoutItsSqlite(install.Plugins() + QStringLiteral("/sqldrivers"));
        if (!why.isEmpty()) {
            // Placed in the test body itself, so the skip ends the test at once. It depends on how
            // Qt was built on this machine and is not a fault of the program.
            GTEST_SKIP() << why.toStdString();
        }
    }
    const QStringList arguments
        = QStringList { QStringLiteral("--appdata"), kSampleAppData } + c.arguments;

    const ProgramRun text = install.Answer(arguments);
    EXPECT_EQ(text.exitCode, 1);
    // Joins both channels, since check explains in its report and the other commands on standard
    // error. The count below therefore also catches a message that is printed on both.
    const QString all = text.Out() + text.Err();
    // Said once; check's verdict repeats its first problem.
    const QStringList saying
        = all.split(QLatin1Char('\n')).filter(QStringLiteral("driver QSQLITE is not available"));
    // Counts the lines with the message, minus those that are verdicts. For check that is 2 - 1 =
    // 1, and for component 1 - 0 = 1.
    EXPECT_EQ(saying.size() - saying.filter(QRegularExpression(QStringLiteral("^verdict:"))).size(),
              1)
        << all.toStdString();
    EXPECT_TRUE(all.contains(install.Plugins())) << all.toStdString();
    EXPECT_TRUE(all.contains(kDriverFix)) << all.toStdString();
#ifdef Q_OS_WIN
    EXPECT_FALSE(all.contains(QStringLiteral("Debian"))) << all.toStdString();
#endif
    // This is the prefix of Qt's own warnings about drivers. The program's explanation replaces
    // them and must not appear next to them.
    EXPECT_FALSE(all.contains(QStringLiteral("QSqlDatabase:"))) << all.toStdString();

    const QStringList jsonArguments = QStringList { QStringLiteral("--json") } + arguments;
    const ProgramRun json = install.Answer(jsonArguments);
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_TRUE(json.Out().contains(QStringLiteral("driver QSQLITE is not available")));
    EXPECT_EQ(json.err, QByteArray());

    // Standard error holds the message and nothing else: no warning of Qt's, no empty line.
    if (!c.messageOnStandardError) {
        EXPECT_EQ(text.err, QByteArray());
        return;
    }
    // The list of folders is taken from the JSON answer, because Qt may search others besides the
    // one in qt.conf, depending on the platform. Each is quoted and extended in the way the text
    // message shows it.
    QStringList folders;
    for (const auto& folder : json.Json().value("pluginFolders").toArray()) {
        folders << QLatin1Char('\'') + folder.toString() + QStringLiteral("/sqldrivers'");
    }
    EXPECT_EQ(text.Err(),
              QStringLiteral("zemvo-localdb: Qt's SQLite driver QSQLITE is not available: no "
                             "lookup can read a library\n"
                             "zemvo-localdb:   Qt looked for the plugin in ")
                  + folders.join(QStringLiteral(", "))
                  + QStringLiteral("\nzemvo-localdb:   to fix: ") + kDriverFix + QLatin1Char('\n'));
}

// Each kind of broken install is tried with a lookup and with check. Syncable is included because
// it must give status 1 here and not a yes: without a driver nobody can tell whether a local copy
// exists, unlike with a library that has no database.
INSTANTIATE_TEST_SUITE_P(
    DiagnosticProgramTest, ProgramWithoutDriverTest,
    ::testing::Values(
        DriverCase { "Component", { "component", "demo", "7" }, true },
        DriverCase { "Syncable", { "syncable", "demo", "7", "9" }, true },
        DriverCase { "Check", { "check", "demo" }, false },
        DriverCase {
            "ComponentWithABrokenPlugin", { "component", "demo", "7" }, true, Plugin::TextFile },
        DriverCase { "CheckWithABrokenPlugin", { "check", "demo" }, false, Plugin::TextFile },
        DriverCase { "ComponentWithADriverWithoutItsSqlite",
                     { "component", "demo", "7" },
                     true,
                     Plugin::WithoutItsSqlite },
        DriverCase { "CheckWithADriverWithoutItsSqlite",
                     { "check", "demo" },
                     false,
                     Plugin::WithoutItsSqlite }),
    zemvo::test::CaseName());

// ---------------------------------------------------------------------------------------------
// Read-only media

// The program's JSON answer and exit status, run where the folder is read-only. The runner
// only hands back standard output of a program that exits with 0, so a shell adds the status.
std::pair<QJsonObject, int> RunReadOnly(const zemvo::test::ReadOnlyFolder& folder,
                                        const QStringList& arguments)
{
    // In sh -c the first argument after the script is $0, here the program, and "$@" holds the
    // rest; the quotes keep arguments with spaces whole. Standard error is dropped so that only
    // the JSON comes before the status line. As echo runs last, the shell itself exits with 0.
    const QString out = folder.Run(QStringLiteral("sh"),
                                   QStringList { QStringLiteral("-c"),
                                                 QStringLiteral("\"$0\" \"$@\" 2>/dev/null; "
                                                                "echo \"exit $?\""),
                                                 ProgramPath() }
                                       + arguments);
    // Searches from the end because the JSON before it might contain the same word.
    const int split = out.lastIndexOf(QStringLiteral("exit "));
    if (split < 0) {
        ADD_FAILURE() << "no exit status in: " << out.toStdString();
        // No program exits with -1 as seen here, so the caller's comparison of the status fails as
        // well.
        return { QJsonObject(), -1 };
    }
    // Everything before the mark is the JSON answer. "exit " has 5 characters, so "exit 1" yields
    // "1" after the offset. Text that does not parse gives an empty object.
    return { QJsonDocument::fromJson(out.left(split).toUtf8()).object(),
             out.mid(split + 5).trimmed().toInt() };
}

struct ReadOnlyCase
{
    ZEMVO_PRINT_CASE_BY_NAME(ReadOnlyCase)
    const char* name;
    State state;
    // Zero is possible here even with a WAL library; it depends on which files already lie in the
    // folder.
    int checkExitCode;
    const char* problem; ///< the first problem, whose fix the lookup repeats; "" for none
    const char* lookupReason; ///< part of the service's reason for the lookup's empty answer
};

class ProgramReadOnlyTest : public ::testing::TestWithParam<ReadOnlyCase>
{ };

// On a read-only folder check says what the lookups find and why; neither changes a file.
TEST_P(ProgramReadOnlyTest, CheckExplainsWhatTheLookupFinds)
{
    const ReadOnlyCase& c = GetParam();
    // Making a folder truly read-only needs support from the system, so the test asks first and
    // passes the given reason on as its skip message.
    const QString unavailable = zemvo::test::ReadOnlyFolder::WhyUnavailable();
    if (!unavailable.isEmpty()) {
        GTEST_SKIP() << unavailable.toStdString();
    }
    LocalLibraryFixture library(zemvo::test::UniqueLibraryKey());
    zemvo::test::WriterProcess writer;
    std::unique_ptr<Fifo> fifo;
    MakeLibrary(library, c.state, writer, fifo);
    if (HasFatalFailure()) {
        return;
    }
    const QMap<QString, QByteArray> before = FolderState(library.LibraryFolder());
    {
        // The block sets how long the folder is read-only. It ends before the files are compared
        // and before the last lookup, which needs to write.
        const zemvo::test::ReadOnlyFolder readOnly(library.LibraryFolder());
        const auto check = RunReadOnly(readOnly, InAppData({ "--json", "check", Key(library) }));
        const auto lookup
            = RunReadOnly(readOnly, InAppData({ "--json", "component", Key(library), "7" }));

        EXPECT_EQ(check.second, c.checkExitCode);
        const QJsonArray problems = check.first.value("problems").toArray();
        // Without a problem the lookup must succeed as well. This ties check's silence to a
        // working lookup and not just to an empty list.
        if (QByteArray(c.problem).isEmpty()) {
            EXPECT_TRUE(problems.isEmpty()) << Texts(check.first).toStdString();
            EXPECT_EQ(lookup.second, 0);
        } else {
            ASSERT_FALSE(problems.isEmpty());
            const QString first = problems.first().toObject().value("what").toString();
            EXPECT_TRUE(first.contains(QString::fromUtf8(c.problem))) << first.toStdString();
            EXPECT_EQ(lookup.second, 1);
            EXPECT_EQ(lookup.first.value("found"), false);
            const QString reason = lookup.first.value("reason").toString();
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.lookupReason))) << reason.toStdString();
            // The two commands reach their advice in separate runs, and a user who follows either
            // one should be told the same.
            EXPECT_EQ(lookup.first.value("fix"), problems.first().toObject().value("fix"));
        }
    }
    EXPECT_EQ(FolderState(library.LibraryFolder()), before);
    if (c.state == State::HotJournal || c.state == State::WalLeftByKilledWriter) {
        // Writable again: the lookup rolls the crashed transaction back, or checkpoints.
        RunProgram(InAppData({ "component", Key(library), "7" }));
        // Follows the one lookup that was allowed to write, and tells the fixture that the
        // database file has changed on purpose.
        library.AdoptDatabaseChanges();
    }
}

// The two WAL cases differ in what lies in the folder. At rest there is no -shm file, and SQLite
// cannot create one, so lookups fail. After a killed writer the -wal and -shm files are already
// there and can be read without writing, so lookups work. A hot journal has to be rolled back
// before any read, and that needs write access.
INSTANTIATE_TEST_SUITE_P(
    DiagnosticProgramTest, ProgramReadOnlyTest,
    ::testing::Values(
        ReadOnlyCase { "RollbackJournal", State::Healthy, 0, "", "" },
        ReadOnlyCase { "WalAtRest", State::WalAtRest, 1,
                       "a WAL library in a folder that is not writable: SQLite cannot create "
                       "ProductLibrary.db3-shm there, so every lookup finds nothing",
                       "unable to open database file" },
        ReadOnlyCase { "WalLeftByKilledWriter", State::WalLeftByKilledWriter, 0, "", "" },
        ReadOnlyCase { "HotJournal", State::HotJournal, 1,
                       "a writer stopped in the middle of a transaction and left "
                       "ProductLibrary.db3-journal; SQLite cannot roll it back",
                       "attempt to write a readonly database" }),
    zemvo::test::CaseName());

} // namespace
