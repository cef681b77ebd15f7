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

    /// The calls of the service's lookup: open, close and open again (QSqlDatabase's open of a
    /// connection the registry opened), prepare, bind, step, read the five columns, finalize,
    /// close. With reopen false one open, the least a lookup needs. Throws std::runtime_error
    /// when SQLite says no or finds no row.
    void LookUp(const std::string& componentId, bool reopen = true);

    /// The row the last lookup read.
    const RawRow& Row() const { return m_row; }

private:
    void Open();

    std::string m_path;
    std::string m_sql;
    sqlite3* m_database = nullptr;
    RawRow m_row;
};

} // namespace zemvo::bench
