#include "ChildProcess.h"
#include "TestAppData.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace {

struct EndCase
{
    ZEMVO_PRINT_CASE_BY_NAME(EndCase)
    const char* name;
    const char* program; ///< empty: zemvo_child_end
    const char* arguments; ///< separated by spaces
    bool neverRanOnWindows; ///< the line appears, on Windows only
};

class ChildProcessTest : public ::testing::TestWithParam<EndCase>
{ };

// The line that tells the run a process never ran is for CreateProcess failing and for
// STATUS_DLL_INIT_FAILED alone: a program that ran and failed, crashed or still runs is the
// case's own failure, and a DLL that is missing (STATUS_DLL_NOT_FOUND) is the build's.
TEST_P(ChildProcessTest, SaysNeverRanOnlyWhenItDidNot)
{
    const EndCase& c = GetParam();
    const QStringList arguments
        = QString::fromLatin1(c.arguments).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QProcess process;
    process.start(*c.program != '\0' ? QString::fromUtf8(c.program)
                                     : QStringLiteral(ZEMVO_CHILD_END),
                  arguments);
    const bool started = process.waitForStarted(30000);
    // The child that sleeps is given up on at once; every other one ends by itself.
    const bool giveUp = arguments == QStringList { QStringLiteral("sleep") };
    if (started) {
        EXPECT_EQ(process.waitForFinished(giveUp ? 0 : 30000), !giveUp);
    }

    ::testing::internal::CaptureStdout();
    zemvo::test::NoteIfNeverRan(process);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Passed on: a process of another case that never ran still tells the run.
    std::cout << printed << std::flush;

#ifdef _WIN32
    const bool expected = c.neverRanOnWindows;
#else
    const bool expected = false;
#endif
    EXPECT_EQ(printed.find(zemvo::test::kChildNeverRan) != std::string::npos, expected) << printed;
    if (expected) {
        EXPECT_NE(printed.find(process.program().toStdString()), std::string::npos) << printed;
    }
    process.kill();
    process.waitForFinished(30000);
}

INSTANTIATE_TEST_SUITE_P(ChildProcess, ChildProcessTest,
                         ::testing::Values(EndCase { "Missing", "zemvo-no-such-program", "", true },
                                           EndCase { "DllInitFailed", "", "exit 0xC0000142", true },
                                           EndCase { "DllNotFound", "", "exit 0xC0000135", false },
                                           EndCase { "Failed", "", "exit 1", false },
                                           EndCase { "Crashed", "", "crash", false },
                                           EndCase { "StillRunning", "", "sleep", false }),
                         zemvo::test::CaseName());

} // namespace
