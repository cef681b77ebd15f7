/*
 * Drives a second process through its arguments and, once it serves, through files in a temporary
 * folder. Serve has to succeed before a command is sent: each command then becomes a numbered
 * file, and Request polls for the reply file of the same number. The counter m_sent ties the two
 * together, so one request is answered before the next is sent. The appending and swapping runs
 * take no commands, and WaitForSuccess collects their result.
 */
#include "WriterProcess.h"

#include "ChildProcess.h"
#include "LocalLibraryFixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace zemvo::test {

namespace {

// Long enough for a writer under valgrind on a loaded machine; only a hung writer waits it out.
constexpr int kWriterTimeoutMs = 120000;

} // namespace

void CreateWriterLibrary(LocalLibraryFixture& library, bool wal)
{
    // WAL mode is stored in the database file, so connections opened later find it too. Without
    // wal the string starts at CREATE TABLE.
    library.ExecuteSql(QByteArray(wal ? "PRAGMA journal_mode = WAL;" : "")
                       + "CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT,"
                         " PublicCompId TEXT, CategoryCode TEXT);"
                         "CREATE INDEX ComponentId_Id_Version ON ComponentId (Id, Version);"
                         "INSERT INTO ComponentId VALUES ('7', 0, 'name-0', 'pub-0', 'cat-0');");
}

WriterProcess::~WriterProcess()
{
    Kill();
}

bool WriterProcess::Start(const QStringList& arguments)
{
    m_process.start(QStringLiteral(ZEMVO_LIBRARY_WRITER), arguments);
    const bool started = m_process.waitForStarted(kWriterTimeoutMs);
    zemvo::test::NoteIfNeverRan(m_process);
    return started;
}

bool WriterProcess::StartAppending(const QString& databasePath, const QString& mode, int count)
{
    return Start({ QStringLiteral("append"), databasePath, mode, QString::number(count) });
}

bool WriterProcess::StartSwapping(const QString& databasePath, const QString& oldPath,
                                  const QString& newPath, int count)
{
    return Start(
        { QStringLiteral("swap"), databasePath, oldPath, newPath, QString::number(count) });
}

bool WriterProcess::Serve(const QString& databasePath, const QString& mode)
{
    // Without a temporary folder there is no place for commands, so no process is started.
    return m_commands.isValid()
        && Start({ QStringLiteral("serve"), databasePath, mode, m_commands.path() });
}

bool WriterProcess::Append(int version)
{
    const QByteArray number = QByteArray::number(version);
    // Append(3) sends "append 3" and accepts "committed 3" alone; a confirmation of another
    // version counts as failure.
    return Request("append " + number, "committed " + number);
}

bool WriterProcess::Spill(int rows)
{
    return Request("spill " + QByteArray::number(rows), "spilled");
}

bool WriterProcess::Lock()
{
    return Request("lock", "locked");
}

bool WriterProcess::Unlock()
{
    return Request("unlock", "unlocked");
}

bool WriterProcess::Quit()
{
    // No reply file is awaited here: the exit status is the answer.
    return Send("quit") && WaitForSuccess();
}

void WriterProcess::Kill()
{
    // A writer that has ended is left alone, so the destructor may follow an explicit Kill.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kWriterTimeoutMs);
    }
}

bool WriterProcess::WaitForSuccess()
{
    // waitForFinished also returns false for a process that has already ended, so the state is
    // asked first.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(kWriterTimeoutMs)) {
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool WriterProcess::IsRunning()
{
    // Lets QProcess notice an exit without an event loop.
    m_process.waitForFinished(0);
    return m_process.state() != QProcess::NotRunning;
}

QString WriterProcess::Errors()
{
    return QString::fromLocal8Bit(m_process.readAllStandardError());
}

QString WriterProcess::Output()
{
    return QString::fromLocal8Bit(m_process.readAllStandardOutput());
}

// Written whole under another name first: the writer never reads half a command.
bool WriterProcess::Send(const QByteArray& command)
{
    // The first command is file "1" and its reply "1.reply". The number advances even when the
    // write fails, so no name is used twice.
    const QString name = QString::number(++m_sent);
    QFile file(m_commands.filePath(name + QStringLiteral(".part")));
    const QByteArray line = command + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(line) != line.size()) {
        return false;
    }
    file.close();
    return file.rename(m_commands.filePath(name));
}

bool WriterProcess::Request(const QByteArray& command, const QByteArray& reply)
{
    if (!Send(command)) {
        return false;
    }
    // Under wine a file just renamed into place may not open at once: tried until it does.
    QFile answer(m_commands.filePath(QString::number(m_sent) + QStringLiteral(".reply")));
    const QDeadlineTimer deadline(kWriterTimeoutMs);
    while (!answer.open(QIODevice::ReadOnly)) {
        // Asking for the process in each round ends the wait soon after a writer dies, not at the
        // deadline.
        if (deadline.hasExpired() || !IsRunning()) {
            return false;
        }
        QThread::msleep(2);
    }
    return answer.readLine().trimmed() == reply;
}

} // namespace zemvo::test
