#include "IProjectComponent.h"

namespace qorv {

// Out of line, so that the type information lives in this library alone.
IComponent::~IComponent() = default;
IProjectComponent::~IProjectComponent() = default;

} // namespace qorv
