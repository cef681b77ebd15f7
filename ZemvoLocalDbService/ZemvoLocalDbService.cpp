#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include "ComponentLookup_p.h"

#include <ZemvoInternal/LoadedQtCore.h>
#include <ZemvoInternal/LocalLibraryLayout.h>
#include <ZemvoInternal/LoggingCategory.h>
#include <ZemvoInternal/ServiceMessages.h>
#include <ZemvoInternal/SyncCommandIds.h>
#include <ZemvoInternal/SyncabilityRule.h>
#include <ZemvoInternal/TimeStampFile.h>
#include <ZemvoInternal/WideText.h>

#include <NorqCommandInterface/ICommandManager.h>
#include <Qorv.Tools/PathUtils.h>

#include <QLoggingCategory>

#include <atomic>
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

namespace Messages = ServiceMessages;

// Whether the lookup's cause is one a host has to fix and has not been told of yet: a missing
// driver once per process, a connection name taken once per key.
bool FirstWarning(const LookupOutcome& outcome, const std::wstring& libraryKey)
{
    if (outcome.cause == LookupCause::DriverNotAvailable) {
        static std::atomic<bool> s_warned { false };
        return !s_warned.exchange(true);
    }
    if (outcome.cause == LookupCause::NameTaken) {
        static std::mutex s_mutex;
        static std::set<std::wstring> s_warnedKeys;
        const std::lock_guard<std::mutex> lock(s_mutex);
        return s_warnedKeys.insert(libraryKey).second;
    }
    return false;
}

void SayWhyNotFound(const LookupOutcome& outcome, const std::wstring& libraryKey,
                    const std::wstring& componentId)
{
    // A connection that went while the lookup took it leaves nothing to say.
    if (outcome.cause == LookupCause::Found || outcome.cause == LookupCause::ConnectionLost) {
        return;
    }
    if (FirstWarning(outcome, libraryKey)) {
        qCWarning(Log, "%s",
                  qUtf8Printable(Messages::DescribeLookup(outcome, libraryKey, componentId).Line()
                                 + Messages::LookupAdvice(outcome)));
    } else {
        qCDebug(Log, "%s",
                qUtf8Printable(Messages::DescribeLookup(outcome, libraryKey, componentId).Line()));
    }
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

// The failure of a hand-over, in errorMessage and the log. Wording it allocates, which may fail
// in turn (the failure may be a bad_alloc): nothing escapes, and the answer stays false, with
// errorMessage left empty when there was no memory to say why.
bool NotHandedOver(std::wstring (*commandIdOf)(), std::wstring& errorMessage,
                   const std::exception& exception) noexcept
{
    try {
        std::wstring reason = Messages::FromException(exception);
        errorMessage.swap(reason);
        qCDebug(Log, "%s", qUtf8Printable(Messages::NotHandedOver(commandIdOf(), errorMessage)));
    } catch (...) {
        // Not said: the answer stands.
    }
    return false;
}

// Hands the command over when the manager has it: send(manager, commandId, parameters) sends it
// and describes its parameters for the log. True once it was sent, whatever the manager
// answered; errorMessage is emptied before the command runs.
template<typename Send>
bool HandOver(std::wstring (*commandIdOf)(), std::wstring& errorMessage, const Send& send)
{
    try {
        const std::wstring commandId = commandIdOf();
        norq::ICommandManager* manager = ManagerWithCommand(commandId, errorMessage);
        if (!manager) {
            qCDebug(Log, "%s", qUtf8Printable(Messages::NotHandedOver(commandId, errorMessage)));
            return false;
        }
        errorMessage.clear();
        QString parameters;
        const bool answer = send(*manager, commandId, parameters);
        qCDebug(Log, "%s", qUtf8Printable(Messages::HandedOver(commandId, parameters, answer)));
        return true;
    } catch (const std::exception& exception) {
        errorMessage.clear();
        return NotHandedOver(commandIdOf, errorMessage, exception);
    }
}

// The service's folder, which the private lookup reads below too: set once, by the constructor,
// before Get hands the instance out.
const QString* s_pAppDataFolder = nullptr;

// A host or a platform library of the other Qt major loads that Qt beside ours, and nothing
// fails at once: calls between the two go wrong later, far from the cause. Said once, when the
// instance is made; the answers stay as they are.
void SayIfOtherQtMajorLoaded() noexcept
{
    try {
        constexpr int ownMajor = QT_VERSION_MAJOR;
        constexpr int otherMajor = ownMajor == 5 ? 6 : 5;
        const QString otherCore = LoadedQtCore::FileName(otherMajor);
        if (otherCore.isEmpty()) {
            return;
        }
        QString ownCore = LoadedQtCore::FileName(ownMajor);
        if (ownCore.isEmpty()) { // a static Qt
            ownCore = QStringLiteral("Qt%1Core").arg(ownMajor);
        }
        qCCritical(Log, "%s",
                   qUtf8Printable(Messages::TwoQtMajors(ownMajor, ownCore, otherMajor, otherCore)));
    } catch (const std::exception&) {
        // Not said, for want of memory to say it in.
    }
}

} // namespace

// s_pInstance and the copy operations below do nothing for the service (Get's static holds the
// instance, and nothing copies it), but they are exported symbols of the 1.0 ABI that hosts'
// binaries were built against (AbiCompatibilityTest): they stay.
ZemvoLocalDbService* ZemvoLocalDbService::s_pInstance = nullptr;

ZemvoLocalDbService* ZemvoLocalDbService::Get()
{
    // A static's initialisation runs once, and threads whose first calls meet wait for it.
    static ZemvoLocalDbService* const s_pCreated = [] {
        s_pInstance = new ZemvoLocalDbService();
        SayIfOtherQtMajorLoaded();
        return s_pInstance;
    }();
    return s_pCreated;
}

ZemvoLocalDbService::ZemvoLocalDbService()
    : m_appDataFolder(WideText::FromWide(PathUtils::GetAppDataLocalAppFolderPath()))
{
    s_pAppDataFolder = &m_appDataFolder;
}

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

std::shared_ptr<IProjectComponent>
ZemvoLocalDbService::GetComponentOfMaxVersion(const std::wstring& libraryKey,
                                              const std::wstring& componentId) const
{
    const LookupOutcome outcome = ComponentLookup::LookUpNewest(libraryKey, componentId);
    try {
        SayWhyNotFound(outcome, libraryKey, componentId);
    } catch (const std::exception&) {
        // Not said, for want of memory to say it in: the answer stands.
    }
    return outcome.component;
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
    // Composed here, not by GetLastSyncTimeStampPath: where composing fails, the reading says
    // what failed instead of a missing file at an empty path.
    TimeStampFile::Reading reading = TimeStampFile::Read([&] {
        return LocalLibraryLayout::ComposeLocalPath(m_appDataFolder, libraryKey,
                                                    LocalLibraryLayout::TimeStampRelativePath());
    });
    if (!reading.errorMessage.empty()) {
        try {
            qCDebug(Log, "%s",
                    qUtf8Printable(Messages::TimeStampNotRead(libraryKey, reading.path,
                                                              reading.errorMessage)));
        } catch (const std::exception&) {
            // Not said, for want of memory to say it in: the answer stands.
        }
    }
    errorMessage = std::move(reading.errorMessage);
    return reading.timeStamp;
}

bool ZemvoLocalDbService::SyncComponents(std::wstring& errorMessage) const
{
    return HandOver(SyncCommandIds::SyncComponents, errorMessage,
                    [](norq::ICommandManager& manager, const std::wstring& commandId, QString&) {
                        return manager.SendCommand(commandId);
                    });
}

bool ZemvoLocalDbService::SyncComponent(const std::wstring& /*libraryKey*/,
                                        const std::wstring& componentId, const int& version,
                                        std::wstring& errorMessage) const
{
    return HandOver(
        SyncCommandIds::UpdateComponents, errorMessage,
        [&](norq::ICommandManager& manager, const std::wstring& commandId, QString& described) {
            norq::CommandParameters parameters;
            parameters[componentId] = norq::CommandParameterValue(version);
            const bool answer = manager.SendCommand(commandId, parameters);
            described = Messages::UpdateParameters(componentId, version);
            return answer;
        });
}

const QString& ZemvoPrivate::ComponentLookup::AppDataFolder()
{
    // Get's one initialisation orders the constructor's write before this read on every thread.
    ZemvoLocalDbService::Get();
    return *s_pAppDataFolder;
}

} // namespace qorv
