/*
 * Gives IComponent's virtual destructor its one definition, inside the library.
 */
#include <Qorv.Core/IProjectComponent.h>

namespace qorv {

IComponent::~IComponent() = default;

} // namespace qorv
