#pragma once

#include <NorqCommandInterface/ICommand.h>

#include <optional>

namespace zemvolocaldb {

/// A host command that only remembers what it was sent, so the program can show it.
class RecordingCommand : public norq::ICommand
{
public:
    void Execute(const norq::CommandParameters& parameters) override;

    /// The parameters of the last run; nothing when the command has not run.
    const std::optional<norq::CommandParameters>& Received() const { return m_received; }

private:
    std::optional<norq::CommandParameters> m_received;
};

} // namespace zemvolocaldb
