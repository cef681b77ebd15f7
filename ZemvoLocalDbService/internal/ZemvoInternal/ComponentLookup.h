#pragma once

// The service's lookup of a component's newest row, with what it found or why it found nothing.
// GetComponentOfMaxVersion logs from it and hands out its component; the diagnostic program
// answers from it. Not installed and not part of the API.

#include <Qorv.Core/IProjectComponent.h>

#include <QSqlError>
#include <QString>

class QSqlDatabase;

#include <memory>
#include <string>

namespace qorv {

/// What a lookup came to: a component, or the one reason it has none.
enum class LookupCause {
    Found,
    NoDatabaseFile, ///< no file at the database's path: nothing is opened, nothing created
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

    /// SQLite's primary result code of the driver's error, 0 without one.
    int ResultCode() const;
};

namespace ComponentLookup {

/// SQLite's primary result code behind a Qt SQL error: Qt 6 reports SQLite's extended code,
/// Qt 5 the primary one, which is the extended code's low byte. 0 for no error.
int PrimaryResultCode(const QSqlError& error);

/// The newest row of the component in the key's library below the folder, or why there is
/// none. Takes the key's connection for this thread, opens it, runs the one query and closes
/// it again; throws nothing.
LookupOutcome LookUpNewest(const QString& appDataFolder, const std::wstring& libraryKey,
                           const std::wstring& componentId);

/// The query and the reading of its row, as LookUpNewest runs them, on a connection the caller
/// holds open: for the diagnostic program's check, which reads a library through a read-only
/// connection or a copy of its own so that no file changes. The cause is Found, NoRow,
/// IdNotBindable, QueryNotPrepared, QueryFailed or LookupFailed; the key's connections are not
/// touched.
LookupOutcome LookUpNewestOn(const QSqlDatabase& database, const std::wstring& componentId);

} // namespace ComponentLookup

} // namespace qorv
