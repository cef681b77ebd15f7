/*
 * Each run overwrites the parameters kept from the run before.
 */
#include "RecordingCommand.h"

namespace zemvolocaldb {

void RecordingCommand::Execute(const norq::CommandParameters& parameters)
{
    m_received = parameters;
}

} // namespace zemvolocaldb
