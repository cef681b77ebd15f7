#pragma once

// The baseline of the lookup: the sqlite3 C library making the calls the service's lookup
// makes, on the same file with the same query text.

#include <sqlite3.h>

#include <string>

namespace zemvo::bench {

/// The five columns as they leave SQLite.
struct RawRow
{
    std::string id;
    int version = 0;
    std::string name;
    std::string publicCompId;
    std::string categoryCode;
};

class RawLookup
{
public:
    /// The database of the key below the folder, both as the file system takes them.
    RawLookup(const std::string& appDataFolder, const std::string& key);

    /// How the database is opened: by the URI the service's connections name it with, which
    /// never creates the file, with the flags Qt's driver passes; or by its plain path, as a
    /// program of its own would, which shows what the URI costs.
    enum class OpenBy { Uri, Path };

    /// The calls of the service's lookup: open, prepare, bind, step, read the five columns,
    /// finalize, close. Throws std::runtime_error when SQLite says no or finds no row.
    void LookUp(const std::string& componentId, OpenBy openBy = OpenBy::Uri);

    /// The row the last lookup read.
    const RawRow& Row() const { return m_row; }

private:
    void Open(OpenBy openBy);

    std::string m_path;
    std::string m_uri;
    std::string m_sql;
    sqlite3* m_database = nullptr;
    RawRow m_row;
};

} // namespace zemvo::bench
