#pragma once

#include <NorqCommandInterface/NorqCommandInterfaceExport.h>

namespace norq {

/// One value handed to a command: empty, or an integer.
class NORQCOMMANDINTERFACE_EXPORT CommandParameterValue
{
public:
    /// An empty value.
    CommandParameterValue();
    /// An integer value. Implicit, so that an int can be assigned to a parameter.
    // cppcheck-suppress noExplicitConstructor
    CommandParameterValue(int value); // NOLINT(google-explicit-constructor)

    /// Whether the value was default-constructed.
    bool IsEmpty() const;
    /// The integer, 0 for an empty value.
    int ToInt() const;

    friend bool operator==(const CommandParameterValue& lhs, const CommandParameterValue& rhs)
    {
        return lhs.m_isEmpty == rhs.m_isEmpty && lhs.m_intValue == rhs.m_intValue;
    }
    friend bool operator!=(const CommandParameterValue& lhs, const CommandParameterValue& rhs)
    {
        return !(lhs == rhs);
    }

private:
    bool m_isEmpty;
    int m_intValue;
};

} // namespace norq
