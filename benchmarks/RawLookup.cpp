/*
 * Runs a component lookup with plain sqlite3 calls. The constructor composes the path, the URI and
 * the query text once, so that a lookup spends its time in SQLite and in copying the row. Each
 * lookup opens its own connection and closes it before reporting a failed prepare or a missing
 * row.
 */
#include "RawLookup.h"

#include <ZemvoInternal/LocalLibraryLayout.h>
#include <ZemvoInternal/SqliteUri.h>

#include <QFile>

#include <stdexcept>

namespace zemvo::bench {

namespace {

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    // SQLite gives a null pointer for an SQL NULL, which becomes an empty string. The text is
    // copied because the pointer does not outlive the statement.
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        throw std::runtime_error(what);
    }
}

} // namespace

namespace layout = qorv::LocalLibraryLayout;

// m_path has to stay declared before m_uri, which is built from it.
RawLookup::RawLookup(const std::string& appDataFolder, const std::string& key)
    : m_path(appDataFolder + '/' + key + '/'
             + QFile::encodeName(layout::DatabaseRelativePath()).toStdString())
    , m_uri(qorv::SqliteUri::FromPath(QFile::decodeName(m_path.c_str()),
                                      qorv::SqliteUri::ReadWriteParameters())
                .toStdString())
    , m_sql(layout::NewestRowQuery().toStdString())
{ }

void RawLookup::Open(OpenBy openBy)
{
    // The flags of sqlite3_open, what a program of its own passes; Qt's driver adds
    // SQLITE_OPEN_URI for a connection with QSQLITE_OPEN_URI.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const bool opened = openBy == OpenBy::Uri
        ? sqlite3_open_v2(m_uri.c_str(), &m_database, flags | SQLITE_OPEN_URI, nullptr) == SQLITE_OK
        : sqlite3_open_v2(m_path.c_str(), &m_database, flags, nullptr) == SQLITE_OK;
    Check(opened, "database does not open");
}

void RawLookup::LookUp(const std::string& componentId, OpenBy openBy)
{
    Open(openBy);
    sqlite3_stmt* statement = nullptr;
    const bool prepared
        = sqlite3_prepare_v2(m_database, m_sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    bool found = false;
    if (prepared) {
        // Parameters count from 1, the columns below from 0. With SQLITE_STATIC SQLite keeps the
        // caller's pointer, which stays valid because the statement is finalized before this
        // returns.
        sqlite3_bind_text(statement, 1, componentId.c_str(), static_cast<int>(componentId.size()),
                          SQLITE_STATIC);
        found = sqlite3_step(statement) == SQLITE_ROW;
    }
    if (found) {
        m_row.id = ColumnText(statement, 0);
        m_row.version = sqlite3_column_int(statement, 1);
        m_row.name = ColumnText(statement, 2);
        m_row.publicCompId = ColumnText(statement, 3);
        m_row.categoryCode = ColumnText(statement, 4);
    }
    sqlite3_finalize(statement);
    sqlite3_close(m_database);
    m_database = nullptr;
    // On either failure m_row still holds the row of an earlier lookup.
    Check(prepared, "lookup does not prepare");
    Check(found, "component not found");
}

} // namespace zemvo::bench
