#pragma once

// Orders of a folder's rows by a column, computed from copies of the rows'
// keys so a worker can sort while the tree is in use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quiva {

// Names as people sort them: letters without regard to case, runs of digits by
// their value ("file2" before "file10"); other bytes (UTF-8) by code point.
// Negative, zero or positive like strcmp.
int compare_names(std::string_view a, std::string_view b);

struct RowKeys {
    enum class Column { name, size, items, modified };
    Column column = Column::size;
    std::vector<std::string_view> names;               // for Column::name, into storage kept alive by the caller
    std::vector<std::uint64_t> sizes;                  // for Column::size
    // Column::items and Column::modified; absent ("--") sorts below every known value.
    std::vector<std::optional<std::int64_t>> numbers;
};

// Row indices in the column's order. Ties keep the rows' given order in both
// directions (a stable sort, never a reversed one).
std::vector<std::uint32_t> order_rows(const RowKeys& keys, bool descending);

}  // namespace quiva
