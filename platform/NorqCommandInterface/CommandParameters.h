#pragma once

#include <NorqCommandInterface/CommandParameterValue.h>

#include <string>
#include <unordered_map>

namespace norq {

/// The named values handed to a command, by parameter name.
class CommandParameters : public std::unordered_map<std::wstring, CommandParameterValue>
{ };

} // namespace norq
