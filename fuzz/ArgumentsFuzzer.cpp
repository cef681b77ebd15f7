// Any texts as the library key and the component id, on a host whose one library holds
// component rows: every operation ends, none creates anything below the application-data
// folder, the lookup and the rule agree, a found record is the row of exactly that id, and
// the update command carries exactly that id and version.
//
// The input is read as 16-bit code units, so that it reaches NUL, lone surrogates and any
// other unit; the first unit with the value 0xFFFF separates the key from the id.

#include "FuzzHost.h"

#include <ZemvoInternal/SyncCommandIds.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <NorqDevService/CommandManager.h>
#include <ZemvoSupport/RecordingCommand.h>

#include <QString>

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using zemvofuzz::Fail;
using zemvofuzz::FuzzHost;

namespace {

constexpr wchar_t kSeparator = 0xFFFF;
constexpr int kVersion = 7;

// The library holds ids that fuzzed ids come near: plain, quoted, with NUL and non-ASCII.
void CreateLibrary(const FuzzHost& host)
{
    sqlite3* database = nullptr;
    const QByteArray path = host.DatabasePath().toUtf8();
    const bool created = sqlite3_open(path.constData(), &database) == SQLITE_OK
        && sqlite3_exec(database,
                        "CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT,"
                        " PublicCompId TEXT, CategoryCode TEXT);"
                        "CREATE INDEX ComponentId_Id_Version ON ComponentId (Id, Version);"
                        "INSERT INTO ComponentId VALUES ('7', 3, 'n', 'p', 'c');"
                        "INSERT INTO ComponentId VALUES ('7', 5, 'n', 'p', 'c');"
                        "INSERT INTO ComponentId VALUES ('a''b', 1, 'n', 'p', 'c');"
                        "INSERT INTO ComponentId VALUES ('组件', 2, 'n', 'p', 'c');"
                        "INSERT INTO ComponentId VALUES (CAST(x'3700' AS TEXT), 9, 'n', 'p', 'c');",
                        nullptr, nullptr, nullptr)
            == SQLITE_OK;
    sqlite3_close(database);
    if (!created) {
        Fail("cannot create the fuzz library");
    }
}

struct Host
{
    Host()
        : fuzz(FuzzHost::Instance())
    {
        CreateLibrary(fuzz);
        manager.RegisterCommand(qorv::SyncCommandIds::UpdateComponents(), update);
        norq::ICommandManager::Set(&manager);
        before = fuzz.Snapshot();
    }

    const FuzzHost& fuzz;
    norq::CommandManager manager;
    std::shared_ptr<zemvolocaldb::RecordingCommand> update
        = std::make_shared<zemvolocaldb::RecordingCommand>();
    QStringList before;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never destroyed, like the fuzz host itself.
    static Host* host = new Host();
    std::wstring units;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        units.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    }
    const std::size_t separator = units.find(kSeparator);
    const std::wstring key
        = separator == std::wstring::npos ? host->fuzz.Key() : units.substr(0, separator);
    const std::wstring id = separator == std::wstring::npos ? units : units.substr(separator + 1);
    const auto* service = qorv::ZemvoLocalDbService::Get();

    const auto component = service->GetComponentOfMaxVersion(key, id);
    const bool stored = service->IsComponentSyncable(key, id, 0, true);
    std::wstring message;
    service->GetLastSyncTimeStamp(key, message);
    const bool handedOver = service->SyncComponent(key, id, kVersion, message);

    if (stored != (component != nullptr)) {
        Fail("the rule with mustExistLocally disagrees with the lookup");
    }
    // Text that is not valid UTF-16 is stored and compared in SQLite's own conversion of it.
    const QString idText = QString::fromStdWString(id);
    if (component && idText.isValidUtf16() && component->Id != idText.toStdWString()) {
        Fail("the record found is not the row of the id asked for");
    }
    const auto received = host->update->Received();
    if (!handedOver || !message.empty() || !received || received->size() != 1
        || received->begin()->first != id || received->begin()->second.ToInt() != kVersion) {
        Fail("the update command did not carry exactly the id and the version");
    }
    if (host->fuzz.Snapshot() != host->before) {
        Fail("something was created or removed below the application-data folder");
    }
    return 0;
}
