#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

namespace quiva {

// Most folders hold a few dozen entries: those are sorted in place, without
// the buffer a merge sort takes from the heap. Stable either way.
template <class It, class Before>
void stable_sort_small_first(It begin, It end, Before before) {
    constexpr std::ptrdiff_t kSmall = 32;
    if (end - begin > kSmall) {
        std::stable_sort(begin, end, before);
        return;
    }
    for (It i = begin; i != end; ++i) {
        auto value = std::move(*i);
        It j = i;
        for (; j != begin && before(value, *(j - 1)); --j) *j = std::move(*(j - 1));
        *j = std::move(value);
    }
}

}  // namespace quiva
