/*
 * Declares the plain record of a component, with a virtual destructor so that a derived object can
 * be deleted through a pointer to its base.
 */
#pragma once

#include <string>

#if defined(_WIN32)
#if defined(QORV_CORE_BUILDING)
#define QORV_CORE_API __declspec(dllexport)
#else
#define QORV_CORE_API __declspec(dllimport)
#endif
#else
#define QORV_CORE_API __attribute__((visibility("default")))
#endif

namespace qorv {

struct QORV_CORE_API IComponent
{
    virtual ~IComponent();
    std::wstring Id;
    int Version = 0;
    std::wstring Name;
    std::wstring PublicCompId;
    std::wstring CategoryCode;
};

struct IProjectComponent : IComponent
{ };

} // namespace qorv
