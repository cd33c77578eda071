/*
 * Checks how browse rows are ordered: first the name comparison alone, then order_rows, whose
 * result lists row indexes in display order.
 */
#include "engines/browse/row_order.h"

#include <gtest/gtest.h>

using quiva::RowKeys;

namespace {

// Takes the keys by value, so one set can be ordered in both directions.
std::vector<std::uint32_t> order_of(RowKeys keys, bool descending) { return quiva::order_rows(keys, descending); }

}  // namespace

TEST(RowOrder, NamesSortByLettersWithoutCaseAndNumbersByValue) {
    // "file2" comes before "file10" because 2 is less than 10, though '2' is the greater
    // character. "Zeta" before "äpfel" shows that ä sorts after z, not as a.
    const std::vector<std::pair<std::string, std::string>> before = {
        {"a", "B"}, {"file2", "file10"}, {"file02", "file3"}, {"abc", "abcd"}, {"Zeta", "äpfel"}, {"x9y", "x10a"},
    };
    for (const auto& [a, b] : before) {
        EXPECT_LT(quiva::compare_names(a, b), 0) << a << " < " << b;
        EXPECT_GT(quiva::compare_names(b, a), 0) << b << " > " << a;
    }
    EXPECT_EQ(quiva::compare_names("Readme", "README"), 0);
}

TEST(RowOrder, TiesKeepTheGivenOrderInBothDirections) {
    RowKeys names;
    names.column = RowKeys::Column::name;
    names.names = {"b", "A", "a", "c", "B"};
    EXPECT_EQ(order_of(names, false), (std::vector<std::uint32_t>{1, 2, 0, 4, 3}));
    // Descending isn't the ascending result reversed, which would be 3, 4, 0, 2, 1: rows 0 and 4
    // tie and keep their given order.
    EXPECT_EQ(order_of(names, true), (std::vector<std::uint32_t>{3, 0, 4, 1, 2}));

    RowKeys sizes;
    sizes.column = RowKeys::Column::size;
    sizes.sizes = {5, 9, 5, 1, 9};
    EXPECT_EQ(order_of(sizes, true), (std::vector<std::uint32_t>{1, 4, 0, 2, 3}));
    EXPECT_EQ(order_of(sizes, false), (std::vector<std::uint32_t>{3, 0, 2, 1, 4}));

    RowKeys items;
    items.column = RowKeys::Column::items;
    // Rows without a number go last in both directions, so 0 and 3 end both results.
    items.numbers = {std::nullopt, 3, 7, std::nullopt, 3};
    EXPECT_EQ(order_of(items, true), (std::vector<std::uint32_t>{2, 1, 4, 0, 3}));
    EXPECT_EQ(order_of(items, false), (std::vector<std::uint32_t>{1, 4, 2, 0, 3}));
}
