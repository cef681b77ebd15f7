// Any texts as the library key and the component id, on a host whose one library holds
// component rows: every operation ends, none creates anything below the application-data
// folder, the lookup and the rule agree, a found record is the row of exactly that id in the
// library the key names as a path, and the update command carries exactly that id and
// version.
//
// The input is read as 16-bit code units, so that it reaches NUL, lone surrogates and any
// other unit; the first unit with the value 0xFFFF separates the key from the id.

#include "FuzzHost.h"

#include <ZemvoInternal/SyncCommandIds.h>
#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <NorqCommandInterface/ICommandManager.h>
#include <NorqDevService/CommandManager.h>

#include <QFileInfo>
#include <QString>

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

using zemvo::fuzz::Fail;
using zemvo::fuzz::FuzzHost;

namespace {

constexpr char16_t kSeparator = 0xFFFF;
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

// Keeps what the last input sent and lets go of it before the next: no input leaves memory
// behind, so libFuzzer has no reason to run a leak check after it.
class LastParametersCommand : public norq::ICommand
{
public:
    void Execute(const norq::CommandParameters& parameters) override { m_received = parameters; }
    const std::optional<norq::CommandParameters>& Received() const { return m_received; }
    void Forget() { m_received.reset(); }

private:
    std::optional<norq::CommandParameters> m_received;
};

// The text of 16-bit units as they stand, none read as a byte-order mark.
QString Units(const std::u16string& units)
{
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<int>(units.size()));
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
        databasePath = QFileInfo(fuzz.DatabasePath()).canonicalFilePath();
    }

    const FuzzHost& fuzz;
    norq::CommandManager manager;
    std::shared_ptr<LastParametersCommand> update = std::make_shared<LastParametersCommand>();
    QStringList before;
    QString databasePath; ///< canonical, to tell the paths a key names it by
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never destroyed, like the fuzz host itself.
    static Host* host = new Host();
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    const std::size_t separator = units.find(kSeparator);
    const std::u16string keyUnits
        = separator == std::u16string::npos ? std::u16string() : units.substr(0, separator);
    const std::u16string idUnits
        = separator == std::u16string::npos ? units : units.substr(separator + 1);
    const std::wstring key = separator == std::u16string::npos
        ? host->fuzz.Key()
        : std::wstring(keyUnits.begin(), keyUnits.end());
    const std::wstring id(idUnits.begin(), idUnits.end());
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
    const QString idText = Units(idUnits);
    if (component && idText.isValidUtf16() && component->Id != idText.toStdWString()) {
        Fail("the record found is not the row of the id asked for");
    }
    const QString keyText = separator == std::u16string::npos
        ? QString::fromStdWString(host->fuzz.Key())
        : Units(keyUnits);
    if (component
        && QFileInfo(host->fuzz.AppDataFolder() + QLatin1Char('/') + keyText
                     + QStringLiteral("/ProductLibrary/ProductLibrary.db3"))
                .canonicalFilePath()
            != host->databasePath) {
        Fail("the record found is not from the library the key names");
    }
    const auto received = host->update->Received();
    if (!handedOver || !message.empty() || !received || received->size() != 1
        || received->begin()->first != id || received->begin()->second.ToInt() != kVersion) {
        Fail("the update command did not carry exactly the id and the version");
    }
    host->update->Forget();
    if (host->fuzz.Snapshot() != host->before) {
        Fail("something was created or removed below the application-data folder");
    }
    return 0;
}
