#pragma once

#include <QString>

#include <string>

#include <ostream>

/// Readable QStrings in GoogleTest's messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace zemvotest {

/// The application-data folder that the test main gave this process, before the service's
/// first Get.
QString AppDataFolder();
void SetAppDataFolder(const QString& folder);

/// A library key that no other test of this process uses: the service keeps one folder and
/// one connection per key for the life of the process.
std::wstring UniqueLibraryKey(const std::wstring& stem = L"key");

} // namespace zemvotest
