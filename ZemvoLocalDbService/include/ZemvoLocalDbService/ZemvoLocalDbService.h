#pragma once

#include <ZemvoLocalDbService/ZemvoLocalDbServiceExport.h>

#include <Qorv.Core/IProjectComponent.h>

// Hosts have had QSqlDatabase through this header.
#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace qorv {

/// The host's access to the local copies of its product libraries.
///
/// Each local library is selected by a library key, which names its folder below the host's
/// local application-data folder and its database connection. The service only reads the
/// library's files: the database "ProductLibrary/ProductLibrary.db3" and the time stamp file
/// "ProductLibrary/time.txt" below the key's folder.
///
/// Every operation may be called from any thread, for one key from several threads at once: the
/// first lookup of a key registers its connection under the key's name, and a lookup from a
/// thread that does not own that connection uses one of that thread's own, removed as the
/// thread ends. Why a result came back empty is said in the Qt logging category
/// "qorv.zemvo.localdb".
class ZEMVOLOCALDBSERVICE_EXPORT ZemvoLocalDbService
{
public:
    /// The single instance, created on the first call, which reads the application-data folder
    /// once for the life of the process. First calls from several threads at once all get the
    /// one instance.
    static ZemvoLocalDbService* Get();

    /// The newest locally stored version of the component, or an empty pointer when the
    /// key's library holds none (missing or unreadable database, no such row).
    std::shared_ptr<IProjectComponent>
    GetComponentOfMaxVersion(const std::wstring& libraryKey, const std::wstring& componentId) const;

    /// With mustExistLocally: whether the library holds the component at all. Without:
    /// whether the library holds no copy of it or only one older than version.
    bool IsComponentSyncable(const std::wstring& libraryKey, const std::wstring& componentId,
                             const int& version, const bool& mustExistLocally) const;

    /// The time stamp of the library's last synchronisation, or -1 with the reason in
    /// errorMessage. errorMessage is emptied on success; a stored -1 comes back as -1 with an
    /// empty errorMessage.
    std::int64_t GetLastSyncTimeStamp(std::wstring libraryKey, std::wstring& errorMessage) const;

    /// Hands the host's command "XOLSyncComponentsCmd" to its command manager. False, with
    /// the reason in errorMessage, when there is no manager or no such command.
    bool SyncComponents(std::wstring& errorMessage) const;

    /// Hands the host's command "XOLUpdateComponentsCmd" to its command manager, with the one
    /// parameter componentId set to version. The library key is not used. False, with the
    /// reason in errorMessage, when there is no manager or no such command.
    bool SyncComponent(const std::wstring& libraryKey, const std::wstring& componentId,
                       const int& version, std::wstring& errorMessage) const;

private:
    ZemvoLocalDbService();
    ZemvoLocalDbService(const ZemvoLocalDbService& other);
    ZemvoLocalDbService& operator=(const ZemvoLocalDbService& other);
    virtual ~ZemvoLocalDbService();

    QString GetLastSyncTimeStampPath(std::wstring libraryKey) const;

    QString m_appDataFolder;

    static ZemvoLocalDbService* s_pInstance;
};

} // namespace qorv
