/*
 * Makes a folder or a single file read-only for a program under test, in one of two ways. For an
 * ordinary user the constructor takes the write permissions away and the destructor gives the
 * owner's back. For root both do nothing, and Run starts the program through a wrapper that mounts
 * the path read-only in a private namespace. WhyUnavailable tries that wrapper beforehand, so a
 * test can skip where mounting is refused.
 */
#include "ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <utility>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zemvo::test {

namespace {

// Two minutes for each program, so that a hanging one fails the test rather than blocking the run.
constexpr int kProgramTimeoutMs = 120000;

const QFileDevice::Permissions kReadOnly
    = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// A folder needs its execute bits for the files in it to be opened: 0555 here against 0444 for
// files.
const QFileDevice::Permissions kFolderReadOnly
    = kReadOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// Reaches the files directly in the folder, hidden ones included, but does not enter subfolders.
void SetPermissions(const QString& folder, QFileDevice::Permissions files,
                    QFileDevice::Permissions self)
{
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        QFile::setPermissions(entry.filePath(), files);
    }
    QFile::setPermissions(folder, self);
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(QString path, Scope scope)
    : m_path(std::move(path))
    , m_scope(scope)
{
    if (IsRoot()) {
        return;
    }
    if (m_scope == Scope::File) {
        QFile::setPermissions(m_path, kReadOnly);
    } else {
        SetPermissions(m_path, kReadOnly, kFolderReadOnly);
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (IsRoot()) {
        return;
    }
    // The former permissions are not remembered; files end at 0644 and the folder at 0755, enough
    // for the owner to delete them.
    const QFileDevice::Permissions writable = QFileDevice::WriteOwner;
    if (m_scope == Scope::File) {
        QFile::setPermissions(m_path, kReadOnly | writable);
    } else {
        SetPermissions(m_path, kReadOnly | writable, kFolderReadOnly | writable);
    }
}

QString ReadOnlyFolder::WhyUnavailable()
{
#ifdef Q_OS_WIN
    // Files in a folder marked read-only can still be created and deleted; only an access
    // control list or the medium itself would keep SQLite from writing there.
    return QStringLiteral("on Windows a read-only attribute does not make a folder read-only");
#else
    if (!IsRoot()) {
        return QString();
    }
    // A container may refuse mount namespaces or mounts even to root.
    static const QString reason = [] {
        // Runs once per process, as the static keeps its result. It mounts the temporary folder
        // with the same command line that Run uses.
        QProcess probe;
        const QStringList command
            = WrappedCommand(QDir::tempPath(), QStringLiteral("true"), QStringList());
        probe.start(command.first(), command.mid(1));
        // Waiting also fails when unshare cannot be started. Standard error is then empty, but the
        // fixed text below still gives a non-empty reason.
        if (probe.waitForFinished(kProgramTimeoutMs) && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0) {
            return QString();
        }
        return QStringLiteral("running as root, and a read-only bind mount is not permitted "
                              "here (unshare --mount): ")
            + QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
    }();
    return reason;
#endif
}

QString ReadOnlyFolder::Run(const QString& program, const QStringList& arguments) const
{
    const QStringList command = WrappedCommand(m_path, program, arguments);
    QProcess process;
    process.start(command.first(), command.mid(1));
    // A timeout, a crash and a non-zero exit code all fail the test, yet the test goes on, so the
    // caller has to cope with a null string.
    if (!process.waitForFinished(kProgramTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        ADD_FAILURE() << command.join(QLatin1Char(' ')).toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool ReadOnlyFolder::IsRoot()
{
#ifdef _WIN32
    return false;
#else
    // The effective user decides, since that is the one file permissions are checked against.
    return ::geteuid() == 0;
#endif
}

QStringList ReadOnlyFolder::WrappedCommand(const QString& folder, const QString& program,
                                           const QStringList& arguments)
{
    if (!IsRoot()) {
        return QStringList { program } + arguments;
    }
    // The shell takes the first argument after the script as $0, here the folder, and the rest as
    // $@, the program with its arguments. The path is bound onto itself first because only a mount
    // point can be remounted read-only. Private propagation keeps the mount out of the parent
    // namespace. The && chain stops the program from running on a writable path if a mount fails,
    // and exec makes its exit code the one Run sees.
    return QStringList { QStringLiteral("unshare"),
                         QStringLiteral("--mount"),
                         QStringLiteral("--propagation"),
                         QStringLiteral("private"),
                         QStringLiteral("--"),
                         QStringLiteral("sh"),
                         QStringLiteral("-c"),
                         QStringLiteral("mount --bind \"$0\" \"$0\" && "
                                        "mount -o remount,bind,ro \"$0\" && exec \"$@\""),
                         folder,
                         program }
    + arguments;
}

} // namespace zemvo::test
