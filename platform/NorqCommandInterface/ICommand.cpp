#include "ICommand.h"

namespace norq {

ICommand::~ICommand() = default;

} // namespace norq
