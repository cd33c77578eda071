#include "platform/descriptor_budget.h"

#include <gtest/gtest.h>

TEST(DescriptorBudget, SharesOfTheLimitBetweenFloorsAndCaps) {
    struct Case {
        std::optional<std::uint64_t> limit;
        std::size_t scan, removal;
    };
    const Case cases[] = {
        {std::nullopt, 256, 16},  // no limit: the caps
        {1024, 256, 16},          // Linux's default soft limit
        {524288, 256, 16},        // a raised limit does not raise the caps
        {512, 128, 8},
        {64, 16, 4},              // a tiny limit still lets both walk
        {0, 16, 4},
    };
    for (const Case& c : cases) {
        const quiva::DescriptorBudget budget = quiva::descriptor_budget_for(c.limit);
        EXPECT_EQ(budget.scan, c.scan) << c.limit.value_or(0);
        EXPECT_EQ(budget.removal, c.removal) << c.limit.value_or(0);
    }
}
