#pragma once

// What the service's lookup came to. Holds no state: the lookup itself lives in the shared
// library (ComponentLookup_p.h), its messages in ServiceMessages.h.

#include <Qorv.Core/IProjectComponent.h>

#include <QSqlError>
#include <QString>

#include <memory>

namespace qorv {

/// What a lookup came to: a component, or the one reason it has none.
enum class LookupCause {
    Found,
    NoDatabaseFile, ///< no file at the database's path, when checked or when opened: none created
    DriverNotAvailable, ///< Qt's SQLite driver plugin is not there
    NameTaken, ///< a connection that is not the service's holds the key's name; left alone
    ConnectionLost, ///< the key's connection went while the lookup took it; nothing to say
    NotOpened, ///< the connection does not open: error
    QueryNotPrepared, ///< error
    IdNotBindable, ///< the id begins with a unit SQLite would read as a byte-order mark
    QueryFailed, ///< running or reading the query failed: error
    NoRow, ///< the library holds no row with that id
    ConnectionFailed, ///< an exception while the connection was taken: exceptionText
    LookupFailed, ///< an exception after that: exceptionText
};

/// SQLite's primary result codes that the advice for a failed lookup tells apart.
namespace SqliteResultCode {
constexpr int Error = 1;
constexpr int Busy = 5;
constexpr int ReadOnly = 8;
constexpr int Corrupt = 11;
constexpr int NotADatabase = 26;
} // namespace SqliteResultCode

struct LookupOutcome
{
    LookupCause cause = LookupCause::Found;
    std::shared_ptr<IProjectComponent> component; ///< set only when found
    QString databasePath; ///< the database the lookup looked for; empty if not composed
    QSqlError error; ///< the driver's error, for the causes that have one
    QString exceptionText;
    /// NameTaken: the connection that holds the name. Qt hands another thread's connection out
    /// as a handle without a name, and tells nothing else of it.
    QString takenByName;
    QString takenByDatabase;
    QString takenByDriver;

    /// SQLite's primary result code behind a Qt SQL error: Qt 6 reports SQLite's extended code,
    /// Qt 5 the primary one, which is the extended code's low byte. 0 for no error.
    static int PrimaryResultCode(const QSqlError& sqlError)
    {
        return sqlError.isValid() ? sqlError.nativeErrorCode().toInt() & 0xff : 0;
    }

    /// SQLite's primary result code of the driver's error, 0 without one.
    int ResultCode() const { return PrimaryResultCode(error); }
};

} // namespace qorv
