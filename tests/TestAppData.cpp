/*
 * Holds the test process's shared state: the application-data folder and the counter that keeps
 * library keys distinct.
 */
#include "TestAppData.h"

#include <gtest/gtest.h>

namespace zemvo::test {

namespace {
QString s_appDataFolder;
int s_keyCounter = 0;
} // namespace

QString AppDataFolder()
{
    return s_appDataFolder;
}

void SetAppDataFolder(const QString& folder)
{
    s_appDataFolder = folder;
}

std::wstring UniqueLibraryKey(const std::wstring& stem)
{
    // Null while no test is running, as in SetUpTestSuite; the counter still keeps such keys
    // apart.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString testName = test ? QString::fromUtf8(test->name()) : QStringLiteral("main");
    return stem + L"-" + testName.toStdWString() + L"-" + std::to_wstring(++s_keyCounter);
}

} // namespace zemvo::test
