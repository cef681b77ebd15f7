#pragma once

#include <NorqCommandInterface/ICommand.h>

#include <optional>
#include <vector>

namespace zemvolocaldb {

/// A host command that only remembers what it was sent: the program shows it, and tests check
/// it. Header only, so that a test includes it without linking the program.
class RecordingCommand : public norq::ICommand
{
public:
    void Execute(const norq::CommandParameters& parameters) override
    {
        m_calls.push_back(parameters);
    }

    /// The parameters of every run, in order.
    const std::vector<norq::CommandParameters>& Calls() const { return m_calls; }
    int Runs() const { return static_cast<int>(m_calls.size()); }

    /// The parameters of the last run; nothing when the command has not run.
    std::optional<norq::CommandParameters> Received() const
    {
        if (m_calls.empty()) {
            return std::nullopt;
        }
        return m_calls.back();
    }

private:
    std::vector<norq::CommandParameters> m_calls;
};

} // namespace zemvolocaldb
