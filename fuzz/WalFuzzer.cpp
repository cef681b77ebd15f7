// Any bytes as a WAL library that a writer left behind when it was killed after committing:
// the database file and, after the marker line, its -wal file. The driver opens read-write,
// so SQLite reads the -wal file and, as the last connection to close, checkpoints it into the
// database. Whatever the bytes, the lookups end. Where SQLite's own integrity check passes on
// the pair, the lookup and the rule agree, and the checkpoint after the first lookup does not
// change what the second one finds.

#include "FuzzHost.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <QFile>

#include <cstddef>
#include <cstdint>

using zemvo::fuzz::Fail;
using zemvo::fuzz::FuzzHost;

namespace {

const char kWalMarker[] = "\n==ZEMVO-WAL==\n";

void PlacePair(const QString& databasePath, const QByteArray& database, const QByteArray* wal)
{
    FuzzHost::Place(databasePath, database);
    if (wal) {
        FuzzHost::Write(databasePath + QStringLiteral("-wal"), *wal);
    }
}

bool SameAnswer(const std::shared_ptr<qorv::IProjectComponent>& first,
                const std::shared_ptr<qorv::IProjectComponent>& second)
{
    if (!first || !second) {
        return !first && !second;
    }
    return first->Version == second->Version && first->Name == second->Name
        && first->PublicCompId == second->PublicCompId
        && first->CategoryCode == second->CategoryCode;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzHost& host = FuzzHost::Instance();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const int marker = input.indexOf(kWalMarker);
    const QByteArray database = marker < 0 ? input : input.left(marker);
    const QByteArray wal
        = marker < 0 ? QByteArray() : input.mid(marker + int(sizeof kWalMarker) - 1);
    const QByteArray* walOrNone = marker < 0 ? nullptr : &wal;

    // Checked on a copy: SQLite's check may checkpoint the pair just as the lookup does.
    PlacePair(host.ScratchDatabasePath(), database, walOrNone);
    const bool sound = FuzzHost::QuickCheckPasses(host.ScratchDatabasePath(), false);
    PlacePair(host.DatabasePath(), database, walOrNone);

    const auto* service = qorv::ZemvoLocalDbService::Get();
    const auto first = service->GetComponentOfMaxVersion(host.Key(), L"7");
    const bool stored = service->IsComponentSyncable(host.Key(), L"7", 0, true);
    const auto second = service->GetComponentOfMaxVersion(host.Key(), L"7");

    if (!sound) {
        return 0;
    }
    if (stored != (first != nullptr)) {
        Fail("the rule with mustExistLocally disagrees with the lookup");
    }
    if (!SameAnswer(first, second)) {
        Fail("the checkpoint after a lookup changed what the next lookup finds");
    }
    return 0;
}
