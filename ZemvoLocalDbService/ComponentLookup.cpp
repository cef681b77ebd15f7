#include "ComponentLookup_p.h"

#include <ZemvoInternal/ComponentRecord.h>
#include <ZemvoInternal/LocalLibraryLayout.h>
#include <ZemvoInternal/LoggingCategory.h>
#include <ZemvoInternal/QtCompat.h>
#include <ZemvoInternal/SqliteUri.h>
#include <ZemvoInternal/WideText.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QThreadStorage>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <utility>

namespace qorv::ZemvoPrivate::ComponentLookup {

namespace {

// SQLite's primary result code for a file it cannot open.
constexpr int kSqliteCantOpen = 14;

// What the service's connections name as their database: the path as a URI that opens the file
// read-write but never creates it. A sync may remove the library and move or link the new one
// in without replacing; a lookup between the two must not leave an empty file in its way.
QString DatabaseName(const QString& path)
{
    return SqliteUri::FromPath(path, SqliteUri::ReadWriteParameters());
}

// A step that cannot go on: the cause goes into the outcome, the caller gets no connection.
QSqlDatabase Refuse(LookupOutcome& outcome, LookupCause cause)
{
    outcome.cause = cause;
    return QSqlDatabase();
}

QSqlDatabase NameTaken(LookupOutcome& outcome, const QSqlDatabase& registered)
{
    outcome.takenByName = registered.connectionName();
    outcome.takenByDatabase = registered.databaseName();
    outcome.takenByDriver = registered.driverName();
    return Refuse(outcome, LookupCause::NameTaken);
}

// The connection registered under the key's name when it is this key's library (the same
// driver and database); otherwise none, and the cause. It is looked at before anything opens
// it: the name may be the host's own connection. Not opened here: opened on its way out of
// Qt's registry, a connection that does not open makes Qt warn in the host's log, also when a
// sync just took the file away; the lookup opens it and says why itself. databaseName is the
// name the service gives the key's library (DatabaseName of its path).
QSqlDatabase KeysLibraryConnection(LookupOutcome& outcome, const QSqlDatabase& registered,
                                   const QString& databaseName)
{
    if (registered.connectionName().isEmpty()
        || registered.driverName() != LocalLibraryLayout::DriverName()) {
        return NameTaken(outcome, registered);
    }
    // Without its driver a connection keeps no database name.
    if (!registered.isValid()) {
        return Refuse(outcome, LookupCause::DriverNotAvailable);
    }
    // The service's own connection, or one of the host's to the same file by its path.
    const QString registeredName = registered.databaseName();
    if (registeredName != databaseName && registeredName != outcome.databasePath) {
        return NameTaken(outcome, registered);
    }
    return registered;
}

QSqlDatabase HostConnection(LookupOutcome& outcome, const QString& connectionName)
{
    return KeysLibraryConnection(outcome, QSqlDatabase::database(connectionName, false),
                                 DatabaseName(outcome.databasePath));
}

// Not opened yet. Qt keeps the connection's name also when the driver is missing.
QSqlDatabase AddConnection(const QString& connectionName, const QString& path)
{
    QSqlDatabase database
        = QSqlDatabase::addDatabase(LocalLibraryLayout::DriverName(), connectionName);
    database.setDatabaseName(DatabaseName(path));
    database.setConnectOptions(SqliteUri::UriConnectOption());
    return database;
}

// Qt hands a connection out only on the thread that added it. The first thread to look a key up
// registers the key's own connection under the key's name; each other thread reads the library
// through a connection of its own, which goes when that thread ends. So a key answers on every
// thread, a pool thread that ends takes only its own connections along, and nothing is opened
// or closed under another thread's feet.
class ThreadConnections
{
public:
    static ThreadConnections& OfThisThread()
    {
        // Qt deletes a thread's object as the thread finishes, for any thread it runs code on: a
        // QThread's before its waiters wake; a thread Qt adopted (a std::thread, the host's own)
        // as it exits on Linux, and on Windows on Qt's watcher thread right after it exited; the
        // main thread's with the QCoreApplication. (A thread_local's destructor is not safe
        // there: mingw's runtime may free its storage first.)
        static QThreadStorage<ThreadConnections*> s_connections;
        if (!s_connections.hasLocalData()) {
            s_connections.setLocalData(new ThreadConnections());
        }
        return *s_connections.localData();
    }

    ThreadConnections() = default;
    ~ThreadConnections()
    {
        for (auto entry = m_names.cbegin(); entry != m_names.cend(); ++entry) {
            if (entry.value() != entry.key()) {
                QSqlDatabase::removeDatabase(entry.value());
            }
        }
    }

    ThreadConnections(const ThreadConnections&) = delete;
    ThreadConnections& operator=(const ThreadConnections&) = delete;

    QSqlDatabase Connection(LookupOutcome& outcome, const QString& key)
    {
        const auto known = m_names.constFind(key);
        if (known == m_names.cend()) {
            return FirstConnection(outcome, key);
        }
        const QString& name = known.value();
        // The lookup's usual path: the key's own connection, this thread's.
        const QSqlDatabase registered = QSqlDatabase::database(name, false);
        if (registered.connectionName().isEmpty()) {
            // Removed by the host since: registered anew, as on a first lookup.
            ForgetKeyConnection(key, name);
            return FirstConnection(outcome, key);
        }
        if (name != key) {
            if (!registered.isValid()) {
                return Refuse(outcome, LookupCause::DriverNotAvailable);
            }
            return registered;
        }
        // The host may have put a connection of its own under the name since. The name the
        // service gave the library is kept from its registration: the folder and the key, and so
        // the path, stay as they were, and composing the URI anew would cost every lookup.
        return KeysLibraryConnection(outcome, registered, m_databaseNames.value(key));
    }

private:
    // The name of this thread's own connections to the key's library. No library key can take
    // it, since no database file's path holds a NUL, and no ordinary name of a host holds one.
    QString OwnConnectionName(const QString& key)
    {
        if (m_serial == 0) {
            static std::atomic<std::uint64_t> s_lastSerial { 0 };
            m_serial = ++s_lastSerial;
        }
        return QString::fromLatin1(LoggingCategory::Name()) + QChar(0) + QString::number(m_serial)
            + QChar(0) + key;
    }

    // Registering a key's connection is a check and an add: two threads that both found no
    // connection would both add one, and Qt drops the first while its thread still uses it.
    static std::mutex& RegistrationMutex()
    {
        static std::mutex s_mutex;
        return s_mutex;
    }

    // The keys whose connection the service registered, whichever thread did.
    static QSet<QString>& KeyConnections()
    {
        static QSet<QString> s_keys;
        return s_keys;
    }

    QSqlDatabase FirstConnection(LookupOutcome& outcome, const QString& key)
    {
        QSqlDatabase added;
        bool hostConnection = false;
        {
            const std::lock_guard<std::mutex> lock(RegistrationMutex());
            if (!QSqlDatabase::contains(key)) {
                KeyConnections().insert(key);
                added = AddConnection(key, outcome.databasePath);
            } else {
                hostConnection = !KeyConnections().contains(key);
            }
        }
        if (hostConnection) {
            // Not remembered: the host may remove its connection again.
            return HostConnection(outcome, key);
        }
        if (added.connectionName().isEmpty()) {
            added = AddConnection(OwnConnectionName(key), outcome.databasePath);
        }
        m_names.insert(key, added.connectionName());
        m_databaseNames.insert(key, DatabaseName(outcome.databasePath));
        if (!added.isValid()) {
            return Refuse(outcome, LookupCause::DriverNotAvailable);
        }
        return added;
    }

    void ForgetKeyConnection(const QString& key, const QString& name)
    {
        m_names.remove(key);
        m_databaseNames.remove(key);
        if (name == key) {
            const std::lock_guard<std::mutex> lock(RegistrationMutex());
            KeyConnections().remove(key);
        }
    }

    QHash<QString, QString> m_names; ///< key to the name this thread reads its library through
    QHash<QString, QString> m_databaseNames; ///< key to the database name its connections have
    std::uint64_t m_serial = 0;
};

// The key's connection for this thread, not opened by this step unless it was the key's own
// registered one; none, with the cause, when there is none to read the library through.
QSqlDatabase KeysConnection(LookupOutcome& outcome, const QString& appDataFolder,
                            const std::wstring& libraryKey)
{
    try {
        outcome.databasePath = LocalLibraryLayout::ComposeLocalPath(
            appDataFolder, libraryKey, LocalLibraryLayout::DatabaseRelativePath());
        // Checked on every call: a missing file costs no connection. The open itself never
        // creates one either, for a file that goes in between.
        if (!QFile::exists(outcome.databasePath)) {
            return Refuse(outcome, LookupCause::NoDatabaseFile);
        }
        return ThreadConnections::OfThisThread().Connection(outcome,
                                                            WideText::FromWide(libraryKey));
    } catch (const std::exception& exception) {
        outcome.exceptionText = QString::fromUtf8(exception.what());
        return Refuse(outcome, LookupCause::ConnectionFailed);
    }
}

// Closes an opened connection when the lookup leaves its scope, whichever way it leaves.
class ConnectionCloser
{
public:
    explicit ConnectionCloser(QSqlDatabase& database)
        : m_database(database)
    { }
    ~ConnectionCloser() { m_database.close(); }

    ConnectionCloser(const ConnectionCloser&) = delete;
    ConnectionCloser& operator=(const ConnectionCloser&) = delete;

private:
    QSqlDatabase& m_database;
};

QSqlRecord NoRecord(LookupOutcome& outcome, LookupCause cause, const QSqlError& error = QSqlError())
{
    outcome.cause = cause;
    outcome.error = error;
    return QSqlRecord();
}

// The row of the component with the highest version, or an empty record and the cause.
QSqlRecord ReadNewestRow(LookupOutcome& outcome, const QSqlDatabase& database,
                         const std::wstring& componentId)
{
    QSqlQuery query(database);
    if (!query.prepare(LocalLibraryLayout::NewestRowQuery())) {
        return NoRecord(outcome, LookupCause::QueryNotPrepared, query.lastError());
    }
    const QString id = WideText::FromWide(componentId);
    if (!WideText::BindsUnchanged(id)) {
        return NoRecord(outcome, LookupCause::IdNotBindable);
    }
    query.addBindValue(id);
    if (!query.exec()) {
        return NoRecord(outcome, LookupCause::QueryFailed, query.lastError());
    }
    QSqlQueryModel model;
    QtCompat::SetModelQuery(model, std::move(query));
    if (model.rowCount() <= 0) {
        if (model.lastError().isValid()) {
            return NoRecord(outcome, LookupCause::QueryFailed, model.lastError());
        }
        return NoRecord(outcome, LookupCause::NoRow);
    }
    QSqlRecord record = model.record(0);
    // A row without a field is no component either.
    if (record.isEmpty()) {
        outcome.cause = LookupCause::NoRow;
    }
    return record;
}

} // namespace

LookupOutcome LookUpNewest(const std::wstring& libraryKey, const std::wstring& componentId)
{
    LookupOutcome outcome;
    try {
        QSqlDatabase database = KeysConnection(outcome, AppDataFolder(), libraryKey);
        if (outcome.cause != LookupCause::Found) {
            return outcome;
        }
        if (!database.isValid()) {
            outcome.cause = LookupCause::ConnectionLost;
            return outcome;
        }
        if (!database.open()) {
            outcome.error = database.lastError();
            outcome.cause = LookupCause::NotOpened;
            // Removed since the check: as if it had been missing then, and nothing is created.
            if (outcome.ResultCode() == kSqliteCantOpen && !QFile::exists(outcome.databasePath)) {
                outcome.cause = LookupCause::NoDatabaseFile;
                outcome.error = QSqlError();
            }
            return outcome;
        }
        const ConnectionCloser closer(database);
        const QSqlRecord record = ReadNewestRow(outcome, database, componentId);
        if (outcome.cause == LookupCause::Found) {
            outcome.component = ComponentRecord::FromRecord(record);
        }
        return outcome;
    } catch (const std::exception& exception) {
        outcome.cause = LookupCause::LookupFailed;
        outcome.exceptionText = QString::fromUtf8(exception.what());
        outcome.component.reset();
        return outcome;
    }
}

// The lookup's reading on the caller's connection; see the header.
LookupOutcome LookUpNewestOn(const QSqlDatabase& database, const std::wstring& componentId)
{
    LookupOutcome outcome;
    try {
        outcome.databasePath = database.databaseName();
        const QSqlRecord record = ReadNewestRow(outcome, database, componentId);
        if (outcome.cause == LookupCause::Found) {
            outcome.component = ComponentRecord::FromRecord(record);
        }
    } catch (const std::exception& exception) {
        outcome.cause = LookupCause::LookupFailed;
        outcome.exceptionText = QString::fromUtf8(exception.what());
        outcome.component.reset();
    }
    return outcome;
}

} // namespace qorv::ZemvoPrivate::ComponentLookup
