#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace zemvo::test {

class LocalLibraryFixture;

/// The library the writer works on: table ComponentId, indexed, with component "7" at
/// version 0 ("name-0", "pub-0", "cat-0"); in WAL mode when asked.
void CreateWriterLibrary(LocalLibraryFixture& library, bool wal);

/// The library writer program (LibraryWriter.cpp) running as a process of its own.
///
/// It is always stopped and waited for: on destruction a writer that still runs is killed, so
/// a failed assertion never leaves a process behind or a test's files in use.
class WriterProcess
{
public:
    WriterProcess() = default;
    ~WriterProcess();

    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    /// Starts a writer that commits versions 1 to count of component "7" as fast as it can,
    /// in "journal" or "wal" mode, and then exits.
    bool StartAppending(const QString& databasePath, const QString& mode, int count);
    /// Starts a writer that, count times, removes the database and hard-links the file at
    /// oldPath or newPath in its place, in turn, never replacing a file (see LibraryWriter.cpp).
    bool StartSwapping(const QString& databasePath, const QString& oldPath, const QString& newPath,
                       int count);
    /// Starts a writer that keeps one connection to the database open and waits for the
    /// commands below, in "journal" or "wal" mode (WAL without automatic checkpoints).
    bool Serve(const QString& databasePath, const QString& mode);

    /// Commits a row of component "7" at that version; false when the writer did not confirm.
    bool Append(int version);
    /// Leaves a transaction open whose changed pages have reached the database file.
    bool Spill(int rows);
    /// Takes an exclusive lock on the database and keeps it until Unlock.
    bool Lock();
    bool Unlock();
    /// Asks a serving writer to close its connection and exit; true when it exited with 0.
    bool Quit();
    /// Kills the writer the hard way (SIGKILL on Linux), as a crash would, and waits for it.
    void Kill();

    /// Waits for the writer to exit on its own; true when it exited normally with 0.
    bool WaitForSuccess();
    bool IsRunning();
    /// What the writer wrote to standard error so far, for a failure message.
    QString Errors();
    /// What the writer wrote to standard output so far.
    QString Output();

private:
    bool Start(const QStringList& arguments);
    bool Send(const QByteArray& command);
    bool Request(const QByteArray& command, const QByteArray& reply);

    QProcess m_process;
    QTemporaryDir m_commands; ///< where a serving writer takes its commands from
    int m_sent = 0;
};

} // namespace zemvo::test
