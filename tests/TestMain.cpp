#include "QtMessageGuard.h"
#include "TestAppData.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    QCoreApplication application(argc, argv);
    zemvotest::InstallQtMessageGuard();

    // The service reads its folder once per process, on the first Get: fix it here, before
    // any test runs.
    QTemporaryDir appData;
    if (!appData.isValid()) {
        std::fprintf(stderr, "cannot create a temporary application-data folder\n");
        return 1;
    }
    zemvotest::SetAppDataFolder(appData.path());
    qputenv("QORV_LOCAL_APPDATA", QFile::encodeName(appData.path()));
    qorv::ZemvoLocalDbService::Get();

    return RUN_ALL_TESTS();
}
