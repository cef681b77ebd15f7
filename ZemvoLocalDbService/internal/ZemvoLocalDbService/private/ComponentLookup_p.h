#pragma once

//
//  W A R N I N G
//  -------------
//
// Not part of the API of Qorv.ZemvoLocalDbService, and never installed: it may change from one
// build to the next. It declares the service's lookup of a component's newest row, with what it
// found or why it found nothing, for this project's own programs, tests, benchmarks and fuzzers.
// The lookup and its process-wide state (each thread's connections, the keys the service
// registered) live in the shared library alone, which exports LookUpNewest in
// qorv::ZemvoPrivate: a caller here meets the state a host's calls meet, as Qt keeps one
// connection registry per process. GetComponentOfMaxVersion logs from the lookup and hands out
// its component; the diagnostic program answers from it.

#include <ZemvoLocalDbService/ZemvoLocalDbServiceExport.h>

#include <Qorv.Core/IProjectComponent.h>

#include <QSqlError>
#include <QString>

#include <memory>
#include <string>

class QSqlDatabase;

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

namespace ZemvoPrivate::ComponentLookup {

/// SQLite's primary result code behind a Qt SQL error: Qt 6 reports SQLite's extended code,
/// Qt 5 the primary one, which is the extended code's low byte. 0 for no error.
inline int PrimaryResultCode(const QSqlError& error)
{
    return error.isValid() ? error.nativeErrorCode().toInt() & 0xff : 0;
}

/// The application-data folder the service reads below: read once for the process, on the
/// first ZemvoLocalDbService::Get (which this calls). A program that chooses the folder sets
/// QORV_LOCAL_APPDATA before, as a host would.
ZEMVOLOCALDBSERVICE_EXPORT const QString& AppDataFolder();

/// The newest row of the component in the key's library below the service's folder, or why
/// there is none: the lookup GetComponentOfMaxVersion makes. Takes the key's connection for
/// this thread, opens it, runs the one query and closes it again; throws nothing.
ZEMVOLOCALDBSERVICE_EXPORT LookupOutcome LookUpNewest(const std::wstring& libraryKey,
                                                      const std::wstring& componentId);

/// The query and the reading of its row, as LookUpNewest runs them, on a connection the caller
/// holds open: for the diagnostic program's check, which reads a library through a read-only
/// connection or a copy of its own so that no file changes. The cause is Found, NoRow,
/// IdNotBindable, QueryNotPrepared, QueryFailed or LookupFailed; the key's connections are not
/// touched.
ZEMVOLOCALDBSERVICE_EXPORT LookupOutcome LookUpNewestOn(const QSqlDatabase& database,
                                                        const std::wstring& componentId);

} // namespace ZemvoPrivate::ComponentLookup

/// How the project's code names the lookup.
namespace ComponentLookup = ZemvoPrivate::ComponentLookup;

inline int LookupOutcome::ResultCode() const
{
    return ComponentLookup::PrimaryResultCode(error);
}

} // namespace qorv
