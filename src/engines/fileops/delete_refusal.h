#pragma once

#include "platform/path_rules.h"

#include <optional>
#include <string>

namespace quiva {

// Places no delete or recycle-bin move may take, whatever the user confirms.
enum class RefusedPlace { root, home, system_folder };

// Where `absolute_path` lies by the path rules of one system, lexically: a
// filesystem or drive root, the user's home or a folder holding it, or one
// of the system's own top folders itself. Places inside the home and inside
// system folders are not refused. `home` is %USERPROFILE% or $HOME (may be
// empty); `env` gives the Windows system folders.
std::optional<RefusedPlace> refused_place(const std::string& absolute_path, const PathRules& rules,
                                          const std::string& home, const EnvLookup& env);

// The reason shown to the user, after the entry's quoted path.
const char* refusal_reason(RefusedPlace place);

}  // namespace quiva
