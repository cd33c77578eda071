/*
 * Joins a root folder with absolute paths: trailing slashes are cut first, so "/fix/" and
 * "/proc/stat" give "/fix/proc/stat", while "/" changes nothing.
 */
#include "platform/linux/linux_system_stats.h"

namespace quiva {

LinuxSystemStats::LinuxSystemStats(std::string root) : _root(std::move(root)) {
    while (_root.size() > 1 && _root.back() == '/') _root.pop_back();
}

std::string LinuxSystemStats::path(const std::string& absolute) const {
    if (_root == "/" || _root.empty()) return absolute;
    return _root + absolute;
}

std::shared_ptr<SystemStats> default_system_stats() { return std::make_shared<LinuxSystemStats>(); }

}  // namespace quiva
