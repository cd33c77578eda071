/*
 * Accepts a host text only when it is 1 to 255 bytes long, has no leading '-' and consists wholly
 * of the listed ASCII characters.
 */
#include "platform/ping_command.h"

namespace quiva {

bool is_valid_ping_host(const std::string& host) {
    if (host.empty() || host.size() > 255 || host.front() == '-') return false;
    for (const unsigned char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == ':' || c == '-' || c == '_' || c == '%';
        if (!ok) return false;
    }
    return true;
}

}  // namespace quiva
