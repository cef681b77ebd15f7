#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <ZemvoInternal/ComponentRecord.h>
#include <ZemvoInternal/LocalLibraryLayout.h>
#include <ZemvoInternal/LoggingCategory.h>
#include <ZemvoInternal/QtCompat.h>
#include <ZemvoInternal/SyncCommandIds.h>
#include <ZemvoInternal/SyncabilityRule.h>
#include <ZemvoInternal/WideText.h>

#include <NorqCommandInterface/ICommandManager.h>
#include <Qorv.Tools/PathUtils.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLatin1Char>
#include <QLoggingCategory>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStringList>
#include <QThreadStorage>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <set>
#include <utility>

namespace qorv {

namespace {

// Debug messages are off unless the host's logging rules switch them on: a host that looks up
// thousands of components it lacks would otherwise get a line for each. Messages go out in the
// printf form, whose arguments are only evaluated when the category is enabled (the stream form
// without arguments is not pedantic C++ before C++20).
Q_LOGGING_CATEGORY(Log, LoggingCategory::Name(), QtWarningMsg)

// Every text the service reports, in one place.
namespace Messages {

std::wstring QuotedPath(const char* prefix, const QString& path)
{
    return (QLatin1String(prefix) + QLatin1Char('\'') + path + QLatin1Char('\'')).toStdWString();
}

std::wstring TimeStampFileMissing(const QString& path)
{
    return QuotedPath("time stamp file not exist ", path);
}

std::wstring FileNotOpened(const QString& path)
{
    return QuotedPath("fail to open file ", path);
}

std::wstring TimeStampNotFound()
{
    return L"time stamp not found";
}

std::wstring TimeStampNotParsed()
{
    return L"fail to parse time stamp to int64_t";
}

std::wstring NoCommandManager()
{
    return L"fail to get command manager";
}

std::wstring CommandNotFound(const std::wstring& commandId)
{
    return L"未找到命令'" + commandId + L"'";
}

std::wstring FromException(const std::exception& exception)
{
    return QString::fromUtf8(exception.what()).toStdWString();
}

// What the logging category says: the key, the component id and the paths between single
// quotes, an error of the driver's verbatim.

QString Quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString Quoted(const std::wstring& text)
{
    return Quoted(WideText::FromWide(text));
}

QString Library(const std::wstring& libraryKey)
{
    return QStringLiteral("library ") + Quoted(libraryKey) + QStringLiteral(": ");
}

QString Component(const std::wstring& libraryKey, const std::wstring& componentId)
{
    return QStringLiteral("component ") + Quoted(componentId) + QStringLiteral(" in ")
        + Library(libraryKey);
}

QString NoDatabaseFile(const std::wstring& libraryKey, const QString& path)
{
    return Library(libraryKey) + QStringLiteral("no database file ") + Quoted(path);
}

QString DriverNotAvailable(const std::wstring& libraryKey, const QString& path)
{
    return Library(libraryKey)
        + QStringLiteral("Qt's SQLite driver %1 is not available, ")
              .arg(LocalLibraryLayout::DriverName())
        + Quoted(path) + QStringLiteral(" is not read");
}

QString PluginFile()
{
#ifdef _WIN32
    return QStringLiteral("sqldrivers/qsqlite.dll");
#else
    return QStringLiteral("sqldrivers/libqsqlite.so");
#endif
}

// Said once per process: what a host has to ship.
QString DriverNotAvailableWarning(const std::wstring& libraryKey, const QString& path)
{
    QStringList folders;
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    for (const QString& folder : libraryPaths) {
        folders.append(Quoted(folder + QStringLiteral("/sqldrivers")));
    }
    return DriverNotAvailable(libraryKey, path)
        + QStringLiteral(", nor is any library: Qt looked for the plugin in %1; ship %2 in one of "
                         "the plugin folders, beside the executable on Windows (Debian: install "
                         "libqt%3sql%3-sqlite)")
              .arg(folders.isEmpty() ? QStringLiteral("no folder")
                                     : folders.join(QStringLiteral(", ")),
                   PluginFile(), QString::number(QT_VERSION_MAJOR));
}

// Qt hands another thread's connection out as a handle without a name, and tells nothing of it.
QString TakingConnection(const QSqlDatabase& connection)
{
    if (connection.connectionName().isEmpty()) {
        return QStringLiteral("a connection of another thread");
    }
    return QStringLiteral("a connection to ") + Quoted(connection.databaseName())
        + QStringLiteral(" (driver %1)").arg(connection.driverName());
}

QString NameTaken(const std::wstring& libraryKey, const QString& path,
                  const QSqlDatabase& connection)
{
    return Library(libraryKey) + QStringLiteral("the connection name ") + Quoted(libraryKey)
        + QStringLiteral(" is taken by ") + TakingConnection(connection)
        + QStringLiteral(", which is left alone, so ") + Quoted(path)
        + QStringLiteral(" is not read");
}

// Said once per key.
QString NameTakenWarning(const std::wstring& libraryKey, const QString& path,
                         const QSqlDatabase& connection)
{
    return NameTaken(libraryKey, path, connection)
        + QStringLiteral("; give that connection a name that is no library key");
}

QString OpenFailed(const std::wstring& libraryKey, const QSqlDatabase& database)
{
    return Library(libraryKey) + QStringLiteral("cannot open ") + Quoted(database.databaseName())
        + QStringLiteral(": ") + database.lastError().text();
}

QString QueryNotPrepared(const std::wstring& libraryKey, const std::wstring& componentId,
                         const QSqlDatabase& database, const QSqlError& error)
{
    return Component(libraryKey, componentId) + QStringLiteral("the query does not prepare on ")
        + Quoted(database.databaseName()) + QStringLiteral(": ") + error.text();
}

QString QueryFailed(const std::wstring& libraryKey, const std::wstring& componentId,
                    const QSqlDatabase& database, const QSqlError& error)
{
    return Component(libraryKey, componentId) + QStringLiteral("the query failed on ")
        + Quoted(database.databaseName()) + QStringLiteral(": ") + error.text();
}

// What sqlite3_bind_text16 would make of the id is another id: it is not looked up.
QString IdNotBindable(const std::wstring& libraryKey, const std::wstring& componentId)
{
    return Component(libraryKey, componentId)
        + QStringLiteral("an id that begins with U+FEFF or U+FFFE is not looked up: SQLite "
                         "would read that unit as a byte-order mark and search for another id");
}

QString NoRow(const std::wstring& libraryKey, const std::wstring& componentId,
              const QSqlDatabase& database)
{
    return Component(libraryKey, componentId) + QStringLiteral("no row with that id in ")
        + Quoted(database.databaseName());
}

QString ConnectionFailed(const std::wstring& libraryKey, const std::exception& exception)
{
    return Library(libraryKey) + QStringLiteral("no connection: ")
        + QString::fromUtf8(exception.what());
}

QString LookupFailed(const std::wstring& libraryKey, const std::wstring& componentId,
                     const std::exception& exception)
{
    return Component(libraryKey, componentId) + QStringLiteral("the lookup failed: ")
        + QString::fromUtf8(exception.what());
}

// The reasons of the time stamp's failures that do not name the path get it added.
QString TimeStampNotRead(const std::wstring& libraryKey, const QString& path,
                         const std::wstring& reason)
{
    const QString text = QString::fromStdWString(reason);
    return Library(libraryKey) + QStringLiteral("no time stamp: ") + text
        + (text.contains(Quoted(path)) ? QString() : QStringLiteral(" in ") + Quoted(path));
}

QString HandedOver(const std::wstring& commandId, const QString& parameters, bool answer)
{
    return QStringLiteral("command ") + Quoted(commandId) + parameters
        + QStringLiteral(" handed to the command manager, which answered ")
        + (answer ? QStringLiteral("true") : QStringLiteral("false"));
}

QString NotHandedOver(const std::wstring& commandId, const std::wstring& reason)
{
    return QStringLiteral("command ") + Quoted(commandId) + QStringLiteral(" not handed over: ")
        + QString::fromStdWString(reason);
}

} // namespace Messages

void SayDriverNotAvailable(const std::wstring& libraryKey, const QString& path)
{
    static std::atomic<bool> s_warned { false };
    if (!s_warned.exchange(true)) {
        qCWarning(Log, "%s", qUtf8Printable(Messages::DriverNotAvailableWarning(libraryKey, path)));
    } else {
        qCDebug(Log, "%s", qUtf8Printable(Messages::DriverNotAvailable(libraryKey, path)));
    }
}

void SayNameTaken(const std::wstring& libraryKey, const QString& path,
                  const QSqlDatabase& connection)
{
    static std::mutex s_mutex;
    static std::set<std::wstring> s_warnedKeys;
    bool first = false;
    {
        const std::lock_guard<std::mutex> lock(s_mutex);
        first = s_warnedKeys.insert(libraryKey).second;
    }
    if (first) {
        qCWarning(Log, "%s",
                  qUtf8Printable(Messages::NameTakenWarning(libraryKey, path, connection)));
    } else {
        qCDebug(Log, "%s", qUtf8Printable(Messages::NameTaken(libraryKey, path, connection)));
    }
}

// The connection registered under the key's name, opened, when it is this key's library (the
// same driver and database); otherwise an invalid one, and the reason said. It is looked at
// before anything opens it: the name may be the host's own connection.
QSqlDatabase KeysLibraryConnection(const std::wstring& libraryKey, const QString& connectionName,
                                   const QString& path, const QSqlDatabase& registered)
{
    if (registered.connectionName().isEmpty()
        || registered.driverName() != LocalLibraryLayout::DriverName()) {
        SayNameTaken(libraryKey, path, registered);
        return QSqlDatabase();
    }
    // Without its driver a connection keeps no database name.
    if (!registered.isValid()) {
        SayDriverNotAvailable(libraryKey, path);
        return registered;
    }
    if (registered.databaseName() != path) {
        SayNameTaken(libraryKey, path, registered);
        return QSqlDatabase();
    }
    return QSqlDatabase::database(connectionName, true);
}

QSqlDatabase HostConnection(const std::wstring& libraryKey, const QString& connectionName,
                            const QString& path)
{
    return KeysLibraryConnection(libraryKey, connectionName, path,
                                 QSqlDatabase::database(connectionName, false));
}

// Not opened yet. Qt keeps the connection's name also when the driver is missing.
QSqlDatabase AddConnection(const QString& connectionName, const QString& path)
{
    QSqlDatabase database
        = QSqlDatabase::addDatabase(LocalLibraryLayout::DriverName(), connectionName);
    database.setDatabaseName(path);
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

    QSqlDatabase Connection(const std::wstring& libraryKey, const QString& key, const QString& path)
    {
        const auto known = m_names.constFind(key);
        if (known == m_names.cend()) {
            return FirstConnection(libraryKey, key, path);
        }
        const QString& name = known.value();
        // The lookup's usual path: the key's own connection, this thread's.
        const QSqlDatabase registered = QSqlDatabase::database(name, false);
        if (registered.connectionName().isEmpty()) {
            // Removed by the host since: registered anew, as on a first lookup.
            ForgetKeyConnection(key, name);
            return FirstConnection(libraryKey, key, path);
        }
        if (name != key) {
            if (!registered.isValid()) {
                SayDriverNotAvailable(libraryKey, path);
            }
            return registered;
        }
        // The host may have put a connection of its own under the name since.
        return KeysLibraryConnection(libraryKey, key, path, registered);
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

    QSqlDatabase FirstConnection(const std::wstring& libraryKey, const QString& key,
                                 const QString& path)
    {
        QSqlDatabase added;
        bool hostConnection = false;
        {
            const std::lock_guard<std::mutex> lock(RegistrationMutex());
            if (!QSqlDatabase::contains(key)) {
                KeyConnections().insert(key);
                added = AddConnection(key, path);
            } else {
                hostConnection = !KeyConnections().contains(key);
            }
        }
        if (hostConnection) {
            // Not remembered: the host may remove its connection again.
            return HostConnection(libraryKey, key, path);
        }
        if (added.connectionName().isEmpty()) {
            added = AddConnection(OwnConnectionName(key), path);
        }
        m_names.insert(key, added.connectionName());
        if (!added.isValid()) {
            SayDriverNotAvailable(libraryKey, path);
        }
        return added;
    }

    void ForgetKeyConnection(const QString& key, const QString& name)
    {
        m_names.remove(key);
        if (name == key) {
            const std::lock_guard<std::mutex> lock(RegistrationMutex());
            KeyConnections().remove(key);
        }
    }

    QHash<QString, QString> m_names; ///< key to the name this thread reads its library through
    std::uint64_t m_serial = 0;
};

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

// The row of the component with the highest version, or an empty record and the reason said.
QSqlRecord ReadNewestRow(const QSqlDatabase& database, const std::wstring& libraryKey,
                         const std::wstring& componentId)
{
    QSqlQuery query(database);
    if (!query.prepare(LocalLibraryLayout::NewestRowQuery())) {
        qCDebug(Log, "%s",
                qUtf8Printable(Messages::QueryNotPrepared(libraryKey, componentId, database,
                                                          query.lastError())));
        return QSqlRecord();
    }
    const QString id = WideText::FromWide(componentId);
    if (!WideText::BindsUnchanged(id)) {
        qCDebug(Log, "%s", qUtf8Printable(Messages::IdNotBindable(libraryKey, componentId)));
        return QSqlRecord();
    }
    query.addBindValue(id);
    if (!query.exec()) {
        qCDebug(Log, "%s",
                qUtf8Printable(
                    Messages::QueryFailed(libraryKey, componentId, database, query.lastError())));
        return QSqlRecord();
    }
    QSqlQueryModel model;
    QtCompat::SetModelQuery(model, std::move(query));
    if (model.rowCount() <= 0) {
        if (model.lastError().isValid()) {
            qCDebug(Log, "%s",
                    qUtf8Printable(Messages::QueryFailed(libraryKey, componentId, database,
                                                         model.lastError())));
        } else {
            qCDebug(Log, "%s", qUtf8Printable(Messages::NoRow(libraryKey, componentId, database)));
        }
        return QSqlRecord();
    }
    return model.record(0);
}

template<typename Result>
Result Fail(std::wstring& errorMessage, std::wstring message, Result result)
{
    errorMessage = std::move(message);
    return result;
}

// The installed command manager when it has the command; otherwise nullptr, with the reason in
// errorMessage.
norq::ICommandManager* ManagerWithCommand(const std::wstring& commandId, std::wstring& errorMessage)
{
    norq::ICommandManager* manager = norq::ICommandManager::Get();
    if (!manager) {
        return Fail<norq::ICommandManager*>(errorMessage, Messages::NoCommandManager(), nullptr);
    }
    if (!manager->GetCommand(commandId)) {
        return Fail<norq::ICommandManager*>(errorMessage, Messages::CommandNotFound(commandId),
                                            nullptr);
    }
    return manager;
}

} // namespace

ZemvoLocalDbService* ZemvoLocalDbService::s_pInstance = nullptr;

ZemvoLocalDbService* ZemvoLocalDbService::Get()
{
    // A static's initialisation runs once, and threads whose first calls meet wait for it.
    static ZemvoLocalDbService* const s_pCreated = s_pInstance = new ZemvoLocalDbService();
    return s_pCreated;
}

ZemvoLocalDbService::ZemvoLocalDbService()
    : m_appDataFolder(WideText::FromWide(PathUtils::GetAppDataLocalAppFolderPath()))
{ }

ZemvoLocalDbService::ZemvoLocalDbService(const ZemvoLocalDbService& other) = default;

ZemvoLocalDbService& ZemvoLocalDbService::operator=(const ZemvoLocalDbService& other) = default;

ZemvoLocalDbService::~ZemvoLocalDbService() = default;

// The key comes by value to keep the signature callers link against.
QString ZemvoLocalDbService::GetLastSyncTimeStampPath(
    std::wstring libraryKey) const // NOLINT(performance-unnecessary-value-param)
{
    try {
        return LocalLibraryLayout::ComposeLocalPath(m_appDataFolder, libraryKey,
                                                    LocalLibraryLayout::TimeStampRelativePath());
    } catch (const std::exception&) {
        return QString();
    }
}

QSqlDatabase ZemvoLocalDbService::GetLocalDb(const std::wstring& libraryKey) const
{
    try {
        const QString path = LocalLibraryLayout::ComposeLocalPath(
            m_appDataFolder, libraryKey, LocalLibraryLayout::DatabaseRelativePath());
        // Checked on every call: the driver would create a missing file on open.
        if (!QFile::exists(path)) {
            qCDebug(Log, "%s", qUtf8Printable(Messages::NoDatabaseFile(libraryKey, path)));
            return QSqlDatabase();
        }
        return ThreadConnections::OfThisThread().Connection(libraryKey,
                                                            WideText::FromWide(libraryKey), path);
    } catch (const std::exception& exception) {
        qCDebug(Log, "%s", qUtf8Printable(Messages::ConnectionFailed(libraryKey, exception)));
        return QSqlDatabase();
    }
}

std::shared_ptr<IProjectComponent>
ZemvoLocalDbService::GetComponentOfMaxVersion(const std::wstring& libraryKey,
                                              const std::wstring& componentId) const
{
    try {
        QSqlDatabase database = GetLocalDb(libraryKey);
        // An invalid connection: GetLocalDb has said why.
        if (!database.isValid()) {
            return nullptr;
        }
        if (!database.open()) {
            qCDebug(Log, "%s", qUtf8Printable(Messages::OpenFailed(libraryKey, database)));
            return nullptr;
        }
        const ConnectionCloser closer(database);
        const QSqlRecord record = ReadNewestRow(database, libraryKey, componentId);
        if (record.isEmpty()) {
            return nullptr;
        }
        return ComponentRecord::FromRecord(record);
    } catch (const std::exception& exception) {
        qCDebug(Log, "%s",
                qUtf8Printable(Messages::LookupFailed(libraryKey, componentId, exception)));
        return nullptr;
    }
}

bool ZemvoLocalDbService::IsComponentSyncable(const std::wstring& libraryKey,
                                              const std::wstring& componentId, const int& version,
                                              const bool& mustExistLocally) const
{
    const std::shared_ptr<IProjectComponent> local
        = GetComponentOfMaxVersion(libraryKey, componentId);
    return SyncabilityRule::IsSyncable(local.get(), version, mustExistLocally);
}

std::int64_t ZemvoLocalDbService::GetLastSyncTimeStamp(std::wstring libraryKey,
                                                       std::wstring& errorMessage) const
{
    constexpr std::int64_t failed = -1;
    QString path;
    const auto fail = [&](std::wstring message) {
        qCDebug(Log, "%s", qUtf8Printable(Messages::TimeStampNotRead(libraryKey, path, message)));
        return Fail(errorMessage, std::move(message), failed);
    };
    try {
        path = GetLastSyncTimeStampPath(libraryKey);
        // One QFileInfo answers both questions below from a single stat of the path.
        const QFileInfo info(path);
        if (!info.exists()) {
            return fail(Messages::TimeStampFileMissing(path));
        }
        // Opening a FIFO or a device would block the caller's thread, often the host's UI
        // thread, until some writer turns up: only a regular file is read.
        QFile file(path);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            return fail(Messages::FileNotOpened(path));
        }
        const QByteArray content = file.readAll();
        file.close();

        const QStringList lines = QString::fromUtf8(content).split(
            QStringLiteral("\r\n"), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (lines.isEmpty()) {
            return fail(Messages::TimeStampNotFound());
        }
        bool converted = false;
        const qlonglong timeStamp = lines.first().toLongLong(&converted, 10);
        if (!converted) {
            return fail(Messages::TimeStampNotParsed());
        }
        errorMessage.clear();
        return timeStamp;
    } catch (const std::exception& exception) {
        return fail(Messages::FromException(exception));
    }
}

bool ZemvoLocalDbService::SyncComponents(std::wstring& errorMessage) const
{
    try {
        const std::wstring commandId = SyncCommandIds::SyncComponents();
        norq::ICommandManager* manager = ManagerWithCommand(commandId, errorMessage);
        if (!manager) {
            qCDebug(Log, "%s", qUtf8Printable(Messages::NotHandedOver(commandId, errorMessage)));
            return false;
        }
        errorMessage.clear();
        const bool answer = manager->SendCommand(commandId);
        qCDebug(Log, "%s", qUtf8Printable(Messages::HandedOver(commandId, QString(), answer)));
        return true;
    } catch (const std::exception& exception) {
        qCDebug(Log, "%s",
                qUtf8Printable(Messages::NotHandedOver(SyncCommandIds::SyncComponents(),
                                                       Messages::FromException(exception))));
        return Fail(errorMessage, Messages::FromException(exception), false);
    }
}

bool ZemvoLocalDbService::SyncComponent(const std::wstring& /*libraryKey*/,
                                        const std::wstring& componentId, const int& version,
                                        std::wstring& errorMessage) const
{
    try {
        const std::wstring commandId = SyncCommandIds::UpdateComponents();
        norq::ICommandManager* manager = ManagerWithCommand(commandId, errorMessage);
        if (!manager) {
            qCDebug(Log, "%s", qUtf8Printable(Messages::NotHandedOver(commandId, errorMessage)));
            return false;
        }
        norq::CommandParameters parameters;
        parameters[componentId] = norq::CommandParameterValue(version);
        errorMessage.clear();
        const bool answer = manager->SendCommand(commandId, parameters);
        qCDebug(Log, "%s",
                qUtf8Printable(
                    Messages::HandedOver(commandId,
                                         QStringLiteral(" with ") + Messages::Quoted(componentId)
                                             + QStringLiteral(" = ") + QString::number(version),
                                         answer)));
        return true;
    } catch (const std::exception& exception) {
        qCDebug(Log, "%s",
                qUtf8Printable(Messages::NotHandedOver(SyncCommandIds::UpdateComponents(),
                                                       Messages::FromException(exception))));
        return Fail(errorMessage, Messages::FromException(exception), false);
    }
}

} // namespace qorv
