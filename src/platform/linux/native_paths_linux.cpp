/*
 * Ties the platform's path questions to Linux rules, the HOME variable and the root "/".
 */
#include "platform/native_paths.h"

namespace quiva {

PathRules native_path_rules() { return linux_path_rules(); }

const char* home_variable() { return "HOME"; }

bool is_native_system_path(const std::string& absolute, const EnvLookup&) {
    return is_system_path(absolute, "/", linux_path_rules(), {});
}

}  // namespace quiva
