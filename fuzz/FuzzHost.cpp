#include "FuzzHost.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace zemvofuzz {

namespace {

// Qt warns about every database that does not open; the fuzzer's output stays readable.
void IgnoreQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt: %s\n", message.toLocal8Bit().constData());
        std::abort();
    }
}

} // namespace

FuzzHost& FuzzHost::Instance()
{
    static FuzzHost host;
    return host;
}

FuzzHost::FuzzHost()
{
    // Never destroyed: the process ends through libFuzzer's exit, and nothing of Qt's should
    // run down after the fuzzer has reported.
    static int argc = 1;
    static char name[] = "zemvo-fuzz";
    static char* argv[] = { name, nullptr };
    new QCoreApplication(argc, argv);
    qInstallMessageHandler(IgnoreQtMessage);

    // A folder of this process in the working folder, made anew for each run.
    const QString appData = QDir::currentPath() + QStringLiteral("/fuzz-appdata-")
        + QString::number(QCoreApplication::applicationPid());
    QDir(appData).removeRecursively();
    m_libraryFolder = appData + QStringLiteral("/fuzz/ProductLibrary");
    if (!QDir().mkpath(m_libraryFolder)) {
        Fail("no library folder");
    }
    qputenv("QORV_LOCAL_APPDATA", QFile::encodeName(appData));
    qorv::ZemvoLocalDbService::Get();
}

QString FuzzHost::DatabasePath() const
{
    return m_libraryFolder + QStringLiteral("/ProductLibrary.db3");
}

QString FuzzHost::TimeStampPath() const
{
    return m_libraryFolder + QStringLiteral("/time.txt");
}

void FuzzHost::Place(const QString& path, const QByteArray& bytes) const
{
    for (const char* suffix : { "-journal", "-wal", "-shm" }) {
        QFile::remove(path + QLatin1String(suffix));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size()) {
        Fail("cannot write the input file");
    }
}

QByteArray FuzzHost::Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail("the input file went away");
    }
    return file.readAll();
}

void Fail(const char* reason)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", reason);
    std::abort();
}

} // namespace zemvofuzz
