/*
 * Appends a copy of the parameters on each run, so later changes by the sender do not alter the
 * record.
 */
#include "RecordingCommand.h"

namespace zemvo::support {

void RecordingCommand::Execute(const norq::CommandParameters& parameters)
{
    m_runs.push_back(parameters);
}

std::optional<norq::CommandParameters> RecordingCommand::Received() const
{
    // Calling back() on an empty vector is undefined.
    if (m_runs.empty()) {
        return std::nullopt;
    }
    return m_runs.back();
}

} // namespace zemvo::support
