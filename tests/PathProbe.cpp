// Answers one question of the service in a process of its own, so that a test can give the
// service an application-data folder other than its own process's.
//   zemvo_path_probe timestamp KEY      prints "<time stamp>\t<message>"
//   zemvo_path_probe component KEY ID   prints "<version>\t<name>", or "none"
//   zemvo_path_probe syncable KEY ID VERSION
//                                       prints "true" or "false" (the rule without a local copy
//                                       required)

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QString out;
    auto* const service = qorv::ZemvoLocalDbService::Get();

    if (arguments.size() == 3 && arguments.at(1) == QStringLiteral("timestamp")) {
        std::wstring message;
        const auto timeStamp
            = service->GetLastSyncTimeStamp(arguments.at(2).toStdWString(), message);
        out = QString::number(timeStamp) + QLatin1Char('\t') + QString::fromStdWString(message);
        std::fputs(out.toUtf8().constData(), stdout);
        return 0;
    }
    if (arguments.size() == 4 && arguments.at(1) == QStringLiteral("component")) {
        const auto component = service->GetComponentOfMaxVersion(arguments.at(2).toStdWString(),
                                                                 arguments.at(3).toStdWString());
        out = component ? QString::number(component->Version) + QLatin1Char('\t')
                + QString::fromStdWString(component->Name)
                        : QStringLiteral("none");
        std::fputs(out.toUtf8().constData(), stdout);
        return 0;
    }
    if (arguments.size() == 5 && arguments.at(1) == QStringLiteral("syncable")) {
        const bool syncable = service->IsComponentSyncable(arguments.at(2).toStdWString(),
                                                           arguments.at(3).toStdWString(),
                                                           arguments.at(4).toInt(), false);
        std::fputs(syncable ? "true" : "false", stdout);
        return 0;
    }
    std::fputs(
        "usage: zemvo_path_probe timestamp KEY | component KEY ID | syncable KEY ID VERSION\n",
        stderr);
    return 2;
}
