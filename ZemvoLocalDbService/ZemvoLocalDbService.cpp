#include "ZemvoLocalDbService.h"

#include "ComponentRecord.h"
#include "LocalLibraryLayout.h"
#include "QtCompat.h"
#include "SyncCommandIds.h"
#include "WideText.h"

#include <NorqCommandInterface/ICommandManager.h>
#include <Qorv.Tools/PathUtils.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLatin1Char>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <utility>

namespace qorv {

namespace {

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

} // namespace Messages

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

// The row of the component with the highest version, or an empty record.
QSqlRecord ReadNewestRow(const QSqlDatabase& database, const std::wstring& componentId)
{
    QSqlQuery query(database);
    if (!query.prepare(LocalLibraryLayout::NewestRowQuery())) {
        return QSqlRecord();
    }
    const QString id = WideText::FromWide(componentId);
    if (!WideText::BindsUnchanged(id)) {
        return QSqlRecord(); // SQLite would search for another id
    }
    query.addBindValue(id);
    if (!query.exec()) {
        return QSqlRecord();
    }
    QSqlQueryModel model;
    QtCompat::SetModelQuery(model, std::move(query));
    if (model.rowCount() <= 0) {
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
    if (!s_pInstance) {
        s_pInstance = new ZemvoLocalDbService();
    }
    return s_pInstance;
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
            return QSqlDatabase();
        }
        const QString connectionName = WideText::FromWide(libraryKey);
        if (QSqlDatabase::contains(connectionName)) {
            return QSqlDatabase::database(connectionName, true);
        }
        QSqlDatabase database
            = QSqlDatabase::addDatabase(LocalLibraryLayout::DriverName(), connectionName);
        database.setDatabaseName(path);
        return database;
    } catch (const std::exception&) {
        return QSqlDatabase();
    }
}

std::shared_ptr<IProjectComponent>
ZemvoLocalDbService::GetComponentOfMaxVersion(const std::wstring& libraryKey,
                                              const std::wstring& componentId) const
{
    try {
        QSqlDatabase database = GetLocalDb(libraryKey);
        if (!database.isValid() || !database.open()) {
            return nullptr;
        }
        const ConnectionCloser closer(database);
        const QSqlRecord record = ReadNewestRow(database, componentId);
        if (record.isEmpty()) {
            return nullptr;
        }
        return ComponentRecord::FromRecord(record);
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool ZemvoLocalDbService::IsComponentSyncable(const std::wstring& libraryKey,
                                              const std::wstring& componentId, const int& version,
                                              const bool& mustExistLocally) const
{
    const std::shared_ptr<IProjectComponent> local
        = GetComponentOfMaxVersion(libraryKey, componentId);
    if (mustExistLocally) {
        return local != nullptr;
    }
    return !local || local->Version < version;
}

std::int64_t ZemvoLocalDbService::GetLastSyncTimeStamp(std::wstring libraryKey,
                                                       std::wstring& errorMessage) const
{
    constexpr std::int64_t failed = -1;
    try {
        const QString path = GetLastSyncTimeStampPath(std::move(libraryKey));
        // One QFileInfo answers both questions below from a single stat of the path.
        const QFileInfo info(path);
        if (!info.exists()) {
            return Fail(errorMessage, Messages::TimeStampFileMissing(path), failed);
        }
        // Opening a FIFO or a device would block the caller's thread, often the host's UI
        // thread, until some writer turns up: only a regular file is read.
        QFile file(path);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            return Fail(errorMessage, Messages::FileNotOpened(path), failed);
        }
        const QByteArray content = file.readAll();
        file.close();

        const QStringList lines = QString::fromUtf8(content).split(
            QStringLiteral("\r\n"), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (lines.isEmpty()) {
            return Fail(errorMessage, Messages::TimeStampNotFound(), failed);
        }
        bool converted = false;
        const qlonglong timeStamp = lines.first().toLongLong(&converted, 10);
        if (!converted) {
            return Fail(errorMessage, Messages::TimeStampNotParsed(), failed);
        }
        errorMessage.clear();
        return timeStamp;
    } catch (const std::exception& exception) {
        return Fail(errorMessage, Messages::FromException(exception), failed);
    }
}

bool ZemvoLocalDbService::SyncComponents(std::wstring& errorMessage) const
{
    try {
        const std::wstring commandId = SyncCommandIds::SyncComponents();
        norq::ICommandManager* manager = ManagerWithCommand(commandId, errorMessage);
        if (!manager) {
            return false;
        }
        errorMessage.clear();
        manager->SendCommand(commandId);
        return true;
    } catch (const std::exception& exception) {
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
            return false;
        }
        norq::CommandParameters parameters;
        parameters[componentId] = norq::CommandParameterValue(version);
        errorMessage.clear();
        manager->SendCommand(commandId, parameters);
        return true;
    } catch (const std::exception& exception) {
        return Fail(errorMessage, Messages::FromException(exception), false);
    }
}

} // namespace qorv
