#include "platform/native_paths.h"

namespace quiva {

bool windows_paths() { return true; }

const char* home_variable() { return "USERPROFILE"; }

bool is_native_system_path(const std::string& absolute, const EnvLookup& env) {
    return is_windows_system_path(absolute, absolute, env);
}

}  // namespace quiva
