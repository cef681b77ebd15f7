#pragma once

#include <QString>

#include <string>

namespace zemvo::bench {

/// One product library the benchmark made: N components at three versions each.
struct BenchmarkLibrary
{
    int components = 0;
    bool indexed = false;
    std::wstring key; ///< the library key, e.g. "n1000-indexed"
    QString appDataFolder;
    QString databasePath;
    QString timeStampPath;
    std::string fileSystemFolder; ///< appDataFolder as the file system takes it, for raw calls
    std::string fileSystemKey; ///< the key as the file system takes it

    /// The id of the i-th component looked up: a fixed walk over all ids that does not
    /// follow their order in the file.
    std::wstring ComponentId(long long i) const;
    QByteArray ComponentIdUtf8(long long i) const;
};

/// The library below the folder, made with the sqlite3 C library unless an earlier run made
/// it already.
BenchmarkLibrary MakeLibrary(const QString& appDataFolder, int components, bool indexed);

} // namespace zemvo::bench
