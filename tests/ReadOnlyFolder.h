#pragma once

#include <QString>
#include <QStringList>

namespace zemvotest {

/// Runs a program for which one folder is read-only, as a library on read-only media or in a
/// folder the user may not write.
///
/// File permissions do not bind root, so as root the program runs in a mount namespace of its
/// own where the folder is bind-mounted read-only. Any other user gets the folder and the
/// files in it made read-only for the life of this object.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(QString folder);
    ~ReadOnlyFolder();

    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    /// Why no folder can be made read-only on this platform, before any is made; empty when
    /// one can be.
    static QString PlatformReason();

    /// False when this machine can do neither; Reason() then says why, for a skipped test.
    bool IsAvailable() const { return m_reason.isEmpty(); }
    QString Reason() const { return m_reason; }

    /// Runs the program to its end; its standard output, or a null string when it did not
    /// exit normally with 0.
    QString Run(const QString& program, const QStringList& arguments) const;

private:
    QStringList WrappedCommand(const QString& program, const QStringList& arguments) const;

    QString m_folder;
    bool m_asRoot = false;
    QString m_reason;
};

} // namespace zemvotest
