/*
 * Gives the fuzz targets one host per process: a Qt application and an application-data folder of
 * its own, named to the service through the environment. A target places its input bytes there,
 * calls the service, then compares the file, the folder listing or SQLite's own check with what it
 * expects. A broken expectation ends in Fail, which aborts the process.
 */
#include "FuzzHost.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>
#include <ZemvoSupport/ProcessEnvironment.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUrl>
#include <QtGlobal>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace zemvo::fuzz {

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
    // QCoreApplication keeps referring to argc and argv, so both have to outlive this constructor.
    static char* argv[] = { name, nullptr };
    new QCoreApplication(argc, argv);
    qInstallMessageHandler(IgnoreQtMessage);

    // A folder of this process in the working folder, made anew for each run.
    m_appDataFolder = QDir::currentPath() + QStringLiteral("/fuzz-appdata-")
        + QString::number(QCoreApplication::applicationPid());
    QDir(m_appDataFolder).removeRecursively();
    m_libraryFolder = m_appDataFolder + QStringLiteral("/fuzz/ProductLibrary");
    // The scratch folder lies beside the application-data folder, not in it, so that files put
    // there never show up in Snapshot.
    QDir(m_appDataFolder + QStringLiteral("-scratch")).removeRecursively();
    if (!QDir().mkpath(m_libraryFolder)
        || !QDir().mkpath(m_appDataFolder + QStringLiteral("-scratch"))) {
        Fail("no library folder");
    }
    zemvo::support::ProcessEnvironment::Set("QORV_LOCAL_APPDATA", m_appDataFolder);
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

QString FuzzHost::ScratchDatabasePath() const
{
    return m_appDataFolder + QStringLiteral("-scratch/check.db3");
}

void FuzzHost::Place(const QString& path, const QByteArray& bytes)
{
    // SQLite would take a journal or WAL left by an earlier input as belonging to the new file and
    // could apply it to these bytes. A side file that does not exist is no error.
    for (const char* suffix : { "-journal", "-wal", "-shm" }) {
        QFile::remove(path + QLatin1String(suffix));
    }
    Write(path, bytes);
}

void FuzzHost::Write(const QString& path, const QByteArray& bytes)
{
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

QStringList FuzzHost::Snapshot() const
{
    QStringList entries;
    QDirIterator it(m_appDataFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        entries << it.next();
    }
    // The iterator promises no order, and callers compare whole lists. Only paths are listed, so a
    // change of content does not show.
    entries.sort();
    return entries;
}

bool FuzzHost::QuickCheckPasses(const QString& path, bool immutable)
{
    QUrl uri = QUrl::fromLocalFile(path);
    if (immutable) {
        uri.setQuery(QStringLiteral("immutable=1"));
    }
    sqlite3* database = nullptr;
    // An immutable database is read without locks and without regard to a journal or WAL, so the
    // check leaves the file alone. Opened read-write, SQLite may first recover from them.
    const int flags = (immutable ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_URI;
    bool passed = false;
    if (sqlite3_open_v2(uri.toEncoded().constData(), &database, flags, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        // A sound database gives the single row "ok", a damaged one a row for each problem found,
        // so the second step must report the end.
        passed
            = sqlite3_prepare_v2(database, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK
            && sqlite3_step(check) == SQLITE_ROW
            && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok"
            && sqlite3_step(check) == SQLITE_DONE;
        sqlite3_finalize(check);
    }
    // Also needed after a failed open, which usually still hands out a connection.
    sqlite3_close(database);
    return passed;
}

void Fail(const char* reason)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", reason);
    // libFuzzer reports the abort as a crash and keeps the input. Callers rely on this not
    // returning.
    std::abort();
}

} // namespace zemvo::fuzz
