#pragma once

#include <NorqCommandInterface/ICommandManager.h>

#include <optional>
#include <vector>

namespace zemvo::support {

/// A host command that only remembers what it was sent, so the program can show it. The tests
/// use it as their host command too.
class RecordingCommand : public norq::ICommand
{
public:
    void Execute(const norq::CommandParameters& parameters) override;

    /// The parameters of every run, oldest first.
    const std::vector<norq::CommandParameters>& Runs() const { return m_runs; }
    /// The parameters of the last run; nothing when the command has not run.
    std::optional<norq::CommandParameters> Received() const;

private:
    std::vector<norq::CommandParameters> m_runs;
};

} // namespace zemvo::support
