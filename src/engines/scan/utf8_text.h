#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quiva {

// Length of the valid UTF-8 sequence that starts at s[i], or 0 when none does.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i);

// `text` made safe to print on a terminal: control characters (C0, DEL, C1)
// and bytes that are not valid UTF-8 become \n, \t, \r or \xHH escapes and a
// backslash becomes \\ (on Windows, where no name holds one, it stays), so a
// name cannot send escape sequences; valid UTF-8 stays as it is.
std::string escape_for_terminal(std::string_view text);

}  // namespace quiva
