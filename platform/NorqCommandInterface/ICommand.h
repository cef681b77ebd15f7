#pragma once

#include <NorqCommandInterface/CommandParameters.h>
#include <NorqCommandInterface/NorqCommandInterfaceExport.h>

namespace norq {

/// A command the host application registers with its command manager.
class NORQCOMMANDINTERFACE_EXPORT ICommand
{
public:
    virtual ~ICommand();

    /// Runs the command; an empty set when it was sent without parameters.
    virtual void Execute(const CommandParameters& parameters) = 0;
};

} // namespace norq
