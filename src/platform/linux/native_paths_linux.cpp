#include "platform/native_paths.h"

namespace quiva {

bool windows_paths() { return false; }

const char* home_variable() { return "HOME"; }

bool is_native_system_path(const std::string& absolute, const EnvLookup&) {
    return is_posix_system_path(absolute, "/");
}

}  // namespace quiva
