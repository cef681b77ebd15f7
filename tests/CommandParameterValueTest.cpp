/*
 * Checks that a parameter value tells empty from integer and gives its integer back unchanged
 * after construction, copying and assignment.
 */
#include <NorqCommandInterface/CommandParameterValue.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(CommandParameterValueTest, EmptyAndIntegerValues)
{
    const norq::CommandParameterValue empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.ToInt(), 0);

    // Zero and both ends of the int range: none counts as empty or gets clipped.
    for (const int value : { 0, -1, INT_MIN, INT_MAX }) {
        const norq::CommandParameterValue integer(value);
        EXPECT_FALSE(integer.IsEmpty());
        EXPECT_EQ(integer.ToInt(), value);
    }
    // An integer 0 is a value, not the empty value.
    EXPECT_NE(norq::CommandParameterValue(0), empty);
}

TEST(CommandParameterValueTest, CopiesAndAssignmentsKeepTheValue)
{
    norq::CommandParameterValue value;
    const norq::CommandParameterValue five(5);
    // The target starts out empty, so assignment must replace that state too.
    value = five;
    const norq::CommandParameterValue copy(value);

    EXPECT_EQ(copy.ToInt(), 5);
    EXPECT_EQ(copy, five);
}

} // namespace
