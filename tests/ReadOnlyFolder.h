#pragma once

#include <QString>
#include <QStringList>

namespace zemvo::test {

/// Runs a program for which one folder is read-only, as a library on read-only media or in a
/// folder the user may not write.
///
/// File permissions do not bind root, so as root the program runs in a mount namespace of its
/// own where the folder is bind-mounted read-only. Any other user gets the folder and the
/// files in it made read-only for the life of this object.
class ReadOnlyFolder
{
public:
    /// Folder: the folder and the files in it. File: only that one file, its folder stays
    /// writable.
    enum class Scope { Folder, File };

    explicit ReadOnlyFolder(QString path, Scope scope = Scope::Folder);
    ~ReadOnlyFolder();

    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    /// Why this machine can do neither, for a skipped test; empty when it can. Asked before
    /// the test makes its files, so that a skipped test leaves none behind.
    static QString WhyUnavailable();

    /// Runs the program to its end; its standard output, or a null string when it did not
    /// exit normally with 0.
    QString Run(const QString& program, const QStringList& arguments) const;

private:
    static bool IsRoot();
    static QStringList WrappedCommand(const QString& folder, const QString& program,
                                      const QStringList& arguments);

    QString m_path;
    Scope m_scope;
};

} // namespace zemvo::test
