/*
 * Answers the platform's path questions with the Windows rules and the Windows home variable.
 */
#include "platform/native_paths.h"

namespace quiva {

PathRules native_path_rules() { return windows_path_rules(); }

const char* home_variable() { return "USERPROFILE"; }

bool is_native_system_path(const std::string& absolute, const EnvLookup& env) {
    return is_system_path(absolute, absolute, windows_path_rules(), env);
}

}  // namespace quiva
