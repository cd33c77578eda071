/*
 * Reads the variable anew on each lookup; one set to nothing yields an empty string, not nullopt.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace quiva {

EnvLookup process_environment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

}  // namespace quiva
