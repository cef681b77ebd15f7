// Answers one question of the service in a process of its own, so that a test can give the
// service an application-data folder other than its own process's.
//   zemvo_path_probe timestamp KEY      prints "<time stamp>\t<message>"
//   zemvo_path_probe component KEY ID [KEY ID...]
//                                       prints "<version>\t<name>", or "none", for each pair,
//                                       one line each
//   zemvo_path_probe syncable KEY ID VERSION
//                                       prints "true" or "false" (the rule without a local copy
//                                       required)
//   zemvo_path_probe first-gets N       makes the process's first calls of Get from N threads
//                                       at the same moment; prints how many instances they got
// Qt's messages go to standard error, "category: message".
// Before the command, "--plugin-folder DIR" makes DIR the one folder Qt looks for plugins in, as
// on an install that lacks Qt's SQLite driver when DIR has no sqldrivers/.

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

// Qt's messages on standard error as Qt's own handler prints them on Linux. On Windows Qt's
// handler sends them to the debugger output when the process has no console, as under wine.
void PrintQtMessage(QtMsgType /*type*/, const QMessageLogContext& context, const QString& message)
{
    const bool named = context.category && std::strcmp(context.category, "default") != 0;
    std::fprintf(stderr, "%s%s%s\n", named ? context.category : "", named ? ": " : "",
                 message.toUtf8().constData());
}

// Held at a spinning start line, so that the threads' calls of Get come as close together as
// they can.
int CountInstancesOfFirstGets(int threads)
{
    std::atomic<int> waiting { threads };
    std::vector<const qorv::ZemvoLocalDbService*> got(std::size_t(std::max(threads, 0)));
    std::vector<std::thread> running;
    running.reserve(got.size());
    for (int index = 0; index < threads; ++index) {
        running.emplace_back([&waiting, &got, index] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            got[std::size_t(index)] = qorv::ZemvoLocalDbService::Get();
        });
    }
    for (std::thread& thread : running) {
        thread.join();
    }
    return int(std::set<const qorv::ZemvoLocalDbService*>(got.begin(), got.end()).size());
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(PrintQtMessage);
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 2 && arguments.at(1) == QStringLiteral("--plugin-folder")) {
        QCoreApplication::setLibraryPaths(QStringList { arguments.at(2) });
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    }
    if (arguments.size() == 3 && arguments.at(1) == QStringLiteral("first-gets")) {
        std::fputs(QString::number(CountInstancesOfFirstGets(arguments.at(2).toInt()))
                       .toUtf8()
                       .constData(),
                   stdout);
        return 0;
    }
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
    if (arguments.size() >= 4 && arguments.size() % 2 == 0
        && arguments.at(1) == QStringLiteral("component")) {
        QStringList lines;
        for (int pair = 2; pair < arguments.size(); pair += 2) {
            const auto component = service->GetComponentOfMaxVersion(
                arguments.at(pair).toStdWString(), arguments.at(pair + 1).toStdWString());
            lines.append(component ? QString::number(component->Version) + QLatin1Char('\t')
                                 + QString::fromStdWString(component->Name)
                                   : QStringLiteral("none"));
        }
        out = lines.join(QLatin1Char('\n'));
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
        "usage: zemvo_path_probe [--plugin-folder DIR] timestamp KEY | component KEY ID [KEY "
        "ID...] | syncable KEY ID VERSION | first-gets N\n",
        stderr);
    return 2;
}
