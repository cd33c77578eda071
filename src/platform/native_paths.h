#pragma once

#include "platform/path_rules.h"

#include <string>

namespace quiva {

// This system's own path conventions. The build picks the file that answers
// (platform/linux or platform/windows), so no caller tests a platform macro.

// This system's path rules. Windows: "\" and "/" both separate, a drive
// letter may lead, names compare without regard to case, and no name holds
// a backslash.
PathRules native_path_rules();

// The environment variable naming the user's home folder.
const char* home_variable();

// True for the system's own top folders themselves, `absolute` being an
// absolute path (see is_system_path).
bool is_native_system_path(const std::string& absolute, const EnvLookup& env);

}  // namespace quiva
