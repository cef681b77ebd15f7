/*
 * Sets the empty flag and the integer together, so an empty value and a stored 0 compare unequal
 * though both give 0 from ToInt.
 */
#include "CommandParameterValue.h"

namespace norq {

CommandParameterValue::CommandParameterValue()
    : m_isEmpty(true)
    , m_intValue(0)
{ }

CommandParameterValue::CommandParameterValue(int value)
    : m_isEmpty(false)
    , m_intValue(value)
{ }

bool CommandParameterValue::IsEmpty() const
{
    return m_isEmpty;
}

int CommandParameterValue::ToInt() const
{
    return m_intValue;
}

} // namespace norq
