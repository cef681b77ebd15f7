#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace zemvofuzz {

/// A process-wide host for one fuzz target: a QCoreApplication, an application-data folder
/// of its own and one library key below it, set up before the service's first Get.
class FuzzHost
{
public:
    static FuzzHost& Instance();

    const std::wstring& Key() const { return m_key; }
    QString DatabasePath() const;
    QString TimeStampPath() const;

    /// Puts the bytes at the path, with no journal or WAL file of an earlier run beside it.
    void Place(const QString& path, const QByteArray& bytes) const;
    static QByteArray Read(const QString& path);

private:
    FuzzHost();

    QString m_libraryFolder;
    std::wstring m_key = L"fuzz";
};

/// Stops the run with the reason: libFuzzer keeps the input that got here.
[[noreturn]] void Fail(const char* reason);

} // namespace zemvofuzz
