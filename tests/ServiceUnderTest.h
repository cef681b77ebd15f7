#pragma once

#include <ZemvoLocalDbService/ZemvoLocalDbService.h>

namespace zemvo::test {

/// The service object the tests call, as a host reaches it.
inline qorv::ZemvoLocalDbService* Service()
{
    return qorv::ZemvoLocalDbService::Get();
}

} // namespace zemvo::test
