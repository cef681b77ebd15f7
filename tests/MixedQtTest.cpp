// The service says once, as a critical message of its category, when its process also holds the
// other Qt major's Core library, and says nothing of it when the process holds only its own. In
// a process of its own (the check runs at the first Get), through Qt's own message handler.

#include "ChildProcess.h"
#include "TestAppData.h"

#include <ZemvoInternal/LoadedQtCore.h>
#include <ZemvoInternal/LoggingCategory.h>
#include <ZemvoInternal/ServiceMessages.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

constexpr int kOwnMajor = QT_VERSION_MAJOR;
constexpr int kOtherMajor = kOwnMajor == 5 ? 6 : 5;
constexpr int kNotLoaded = 3;

struct ProbeRun
{
    int exitCode = -1;
    QString out;
    QStringList categoryLines; ///< the lines of the service's category on standard error
    QString err;
};

ProbeRun RunProbe(const QStringList& arguments)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QORV_LOCAL_APPDATA"), zemvo::test::AppDataFolder());
    for (const char* name : { "QT_LOGGING_RULES", "QT_LOGGING_CONF", "QT_MESSAGE_PATTERN" }) {
        environment.remove(QString::fromLatin1(name));
    }
    // Without a console (a child process, wine) Qt's handler on Windows writes to the debugger.
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(ZEMVO_MIXED_QT_PROBE), arguments);
    // Only a hung probe waits this out; valgrind on a loaded machine stays far below it.
    EXPECT_TRUE(probe.waitForFinished(120000)) << "probe did not finish";
    zemvo::test::NoteIfNeverRan(probe);
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    ProbeRun run;
    run.exitCode = probe.exitCode();
    run.out = QString::fromUtf8(probe.readAllStandardOutput()).remove(QLatin1Char('\r'));
    run.err = QString::fromUtf8(probe.readAllStandardError()).remove(QLatin1Char('\r'));
    const QString prefix = QLatin1String(qorv::LoggingCategory::Name()) + QStringLiteral(": ");
    const QStringList lines = run.err.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(prefix)) {
            run.categoryLines.append(line.mid(prefix.size()));
        }
    }
    return run;
}

TEST(MixedQtTest, OtherMajorsCoreInTheProcessIsSaidOnce)
{
    const QString other = QStringLiteral(ZEMVO_OTHER_QT_CORE);
    if (other.isEmpty()) {
        GTEST_SKIP() << "no Core library of Qt " << kOtherMajor << " known to this build";
    }
    const ProbeRun run = RunProbe({ other });
    if (run.exitCode == kNotLoaded) {
        GTEST_SKIP() << run.err.toStdString();
    }
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("one instance\n"));
    // This process holds the probe's own Qt under the same name.
    const QString expected
        = qorv::ServiceMessages::TwoQtMajors(kOwnMajor, qorv::LoadedQtCore::FileName(kOwnMajor),
                                             kOtherMajor, QFileInfo(other).fileName());
    EXPECT_EQ(run.categoryLines, QStringList { expected }) << run.err.toStdString();
}

TEST(MixedQtTest, OwnQtAloneSaysNothing)
{
    const ProbeRun run = RunProbe({});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("one instance\n"));
    EXPECT_EQ(run.categoryLines, QStringList()) << run.err.toStdString();
}

TEST(MixedQtTest, ThisProcessHoldsItsOwnCoreAlone)
{
    EXPECT_FALSE(qorv::LoadedQtCore::FileName(kOwnMajor).isEmpty());
    EXPECT_TRUE(qorv::LoadedQtCore::FileName(kOtherMajor).isEmpty());
}

} // namespace
