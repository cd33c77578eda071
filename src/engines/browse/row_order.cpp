/*
 * Sorts rows by producing a permutation of their indices, leaving the keys where they are.
 * order_rows picks the comparison for the chosen column, and stable_order applies it to the
 * indices 0, 1, 2 and so on. The name column goes through compare_names, which walks both names at
 * once.
 */
#include "engines/browse/row_order.h"

#include <algorithm>
#include <numeric>

namespace quiva {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
char fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

template <class Before>
std::vector<std::uint32_t> stable_order(std::size_t rows, Before before) {
    std::vector<std::uint32_t> order(rows);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), before);
    return order;
}

}  // namespace

int compare_names(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            // Compare the runs' values: leading zeros skipped, then length, then digits.
            std::size_t ei = i, ej = j;
            while (ei < a.size() && is_digit(a[ei])) ++ei;
            while (ej < b.size() && is_digit(b[ej])) ++ej;
            // The last digit stays even when it is 0, so "000" becomes "0" rather than an empty
            // run. For "a007" against "a12" the runs shrink to "7" and "12", and the shorter one
            // sorts first.
            std::size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            // Lengths decide before digits, so no run is turned into an integer and long ones
            // cannot overflow.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            if (const int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj)); c != 0) return c;
            // Equal values tie whatever their zeros: "a01" and "a1" compare as 0.
            i = ei;
            j = ej;
            continue;
        }
        // Unsigned, or UTF-8 bytes would be negative where char is signed and sort before ASCII.
        const auto ca = static_cast<unsigned char>(fold(a[i]));
        const auto cb = static_cast<unsigned char>(fold(b[j]));
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::vector<std::uint32_t> order_rows(const RowKeys& keys, bool descending) {
    switch (keys.column) {
        case RowKeys::Column::name:
            return stable_order(keys.names.size(), [&](std::uint32_t x, std::uint32_t y) {
                // Strict in both directions: equal names give false either way, which is what lets
                // the stable sort keep their order.
                const int c = compare_names(keys.names[x], keys.names[y]);
                return descending ? c > 0 : c < 0;
            });
        case RowKeys::Column::size:
            return stable_order(keys.sizes.size(), [&](std::uint32_t x, std::uint32_t y) {
                return descending ? keys.sizes[x] > keys.sizes[y] : keys.sizes[x] < keys.sizes[y];
            });
        case RowKeys::Column::items:
        case RowKeys::Column::modified:
            return stable_order(keys.numbers.size(), [&](std::uint32_t x, std::uint32_t y) {
                const auto& a = keys.numbers[x];
                const auto& b = keys.numbers[y];
                // Unknown values go last whichever the direction.
                if (!a || !b) return a.has_value() && !b.has_value();
                return descending ? *a > *b : *a < *b;
            });
    }
    return {};
}

}  // namespace quiva
