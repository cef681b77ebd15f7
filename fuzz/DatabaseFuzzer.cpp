// Any bytes as the library database: the lookup and the syncability rule end and leave the
// file's bytes as they were, whatever the bytes; on a file that passes SQLite's own integrity
// check they also agree with each other. On a damaged one SQLite may answer differently from
// one open to the next, so no two lookups need agree there.

#include "FuzzHost.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <cstddef>
#include <cstdint>

using zemvo::fuzz::Fail;
using zemvo::fuzz::FuzzHost;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzHost& host = FuzzHost::Instance();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    host.Place(host.DatabasePath(), bytes);
    const auto* service = qorv::ZemvoLocalDbService::Get();

    const auto component = service->GetComponentOfMaxVersion(host.Key(), L"7");
    const bool stored = service->IsComponentSyncable(host.Key(), L"7", 0, true);
    const bool newer = service->IsComponentSyncable(host.Key(), L"7", INT32_MAX, false);

    if (FuzzHost::Read(host.DatabasePath()) != bytes) {
        Fail("the database file changed");
    }
    if (!FuzzHost::QuickCheckPasses(host.DatabasePath(), true)) {
        return 0;
    }
    if (stored != (component != nullptr)) {
        Fail("the rule with mustExistLocally disagrees with the lookup");
    }
    if (!newer && !(component && component->Version == INT32_MAX)) {
        Fail("only a local copy at the highest version makes a newer one not syncable");
    }
    return 0;
}
