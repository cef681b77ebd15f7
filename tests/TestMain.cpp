#include "QtMessageGuard.h"
#include "TestAppData.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>
#include <ZemvoSupport/ProcessEnvironment.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    QCoreApplication application(argc, argv);
    zemvo::test::InstallQtMessageGuard();

    // The service reads its folder once per process, on the first Get: fix it here, before
    // any test runs.
    // Two levels down in a folder of this process alone, so that keys that climb out with ".."
    // stay inside it.
    QTemporaryDir sandbox;
    const QString appData = sandbox.path() + QStringLiteral("/host/appdata");
    if (!sandbox.isValid() || !QDir().mkpath(appData)) {
        std::fprintf(stderr, "cannot create a temporary application-data folder\n");
        return 1;
    }
    zemvo::test::SetAppDataFolder(appData);
    zemvo::support::ProcessEnvironment::Set("QORV_LOCAL_APPDATA", appData);
    qorv::ZemvoLocalDbService::Get();

    return RUN_ALL_TESTS();
}
