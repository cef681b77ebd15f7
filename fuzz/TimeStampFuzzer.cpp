// Any bytes as the time stamp file: GetLastSyncTimeStamp answers a value with an empty
// message, or -1 with one of its messages, and leaves the file as it was.

#include "FuzzHost.h"

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

#include <cstddef>
#include <cstdint>
#include <string>

using zemvo::fuzz::Fail;
using zemvo::fuzz::FuzzHost;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzHost& host = FuzzHost::Instance();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    host.Place(host.TimeStampPath(), bytes);

    std::wstring message = L"left over";
    const std::int64_t timeStamp
        = qorv::ZemvoLocalDbService::Get()->GetLastSyncTimeStamp(host.Key(), message);

    // A stored -1 is a value too: -1 with an empty message.
    const bool value = message.empty();
    const bool failure = timeStamp == -1
        && (message == L"fail to parse time stamp to int64_t"
            || message == L"time stamp not found");
    if (!value && !failure) {
        Fail("neither a value nor one of the messages");
    }
    if (FuzzHost::Read(host.TimeStampPath()) != bytes) {
        Fail("the time stamp file changed");
    }
    return 0;
}
