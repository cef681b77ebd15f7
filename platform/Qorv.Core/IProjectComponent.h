#pragma once

#include <Qorv.Core/QorvCoreExport.h>

#include <string>

namespace qorv {

/// A component of the product library, as one version of it is stored.
struct QORVCORE_EXPORT IComponent
{
    virtual ~IComponent();

    std::wstring Id; ///< component identifier
    int Version = 0; ///< 32-bit signed version number
    std::wstring Name;
    std::wstring PublicCompId; ///< public component identifier
    std::wstring CategoryCode;
};

/// A component as a project refers to it.
struct QORVCORE_EXPORT IProjectComponent : IComponent
{
    ~IProjectComponent() override;
};

} // namespace qorv
