#pragma once

#include <optional>
#include <string>

namespace quiva::win {

// The first folder below the absolute folder `top` where another volume is
// reached: a volume mounted there, or a junction to a folder of another
// volume. Absent when there is none or `top` cannot be opened. Links are
// never entered.
std::optional<std::string> mount_point_below(const std::string& top);

}  // namespace quiva::win
