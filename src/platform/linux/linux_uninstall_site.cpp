/*
 * Works out how the running program can be uninstalled, and writes the script for it when asked.
 * The folder of the running executable is the starting point: it is checked against the home
 * folder, the temporary folder and the mount points, and searched for an uninstaller of its own
 * only if that check raises no refusal. The resulting site also carries a script's path, text and
 * command, but describing it puts nothing on disk; that takes a separate call to the writing
 * function.
 */
#include "platform/linux/xdg_desktop_entries.h"
#include "platform/path_rules.h"
#include "platform/uninstall_guard.h"
#include "platform/uninstall_scripts.h"
#include "platform/uninstall_site.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quiva {

namespace {

std::string executable_path() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path without an error, so a result that fills the buffer may be
    // incomplete and is dropped.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<size_t>(length));
}

std::string canonical_or_same(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// A relative or unset HOME falls through to the user database; the result is empty if that has no
// entry either.
std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
    return {};
}

std::string temporary_folder() {
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/') return tmp;
    return "/tmp";
}

// Mount points as /proc/self/mounts writes them: blanks and the like as \ooo.
std::string unescape_mount_field(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                // In "/mnt/my\040disk" the digits 040 are octal for 32, a blank. A backslash
                // without three octal digits after it is copied as it is.
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<std::string> mount_points() {
    std::vector<std::string> points;
    std::ifstream mounts("/proc/self/mounts");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string device, point;
        if (fields >> device >> point) points.push_back(unescape_mount_field(point));
    }
    return points;
}

// The file type is checked too, because a folder with search permission also passes X_OK.
bool is_executable_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

UninstallSite current_uninstall_site() {
    UninstallSite site;
    site.install_dir = parent_path(executable_path(), linux_path_rules()).value_or("");
    const std::string temp = temporary_folder();
    // The kernel's executable link is already resolved, so home and temp are resolved as well; a
    // symbolic link in either would otherwise keep equal folders from matching.
    site.refusal = direct_deletion_refusal(
        site.install_dir, posix_deletion_guard(canonical_or_same(home_folder()), mount_points(), canonical_or_same(temp)));
    // An "uninstall" in a shared folder such as /usr/bin belongs to something else.
    if (const std::string uninstaller = site.install_dir + "/uninstall"; !site.refusal && is_executable_file(uninstaller)) {
        site.uninstaller = uninstaller;
        site.uninstaller_reports_outcome = true;
    }
    site.script_path = temp + "/uninstall_quiva.sh";
    site.script_text = posix_uninstall_script(site.install_dir, program_desktop_entries());
    site.script_command = {"/bin/sh", site.script_path};
    return site;
}

// Writes to a temporary name beside the target and renames it at the end, so the path never holds
// half a script. On failure the temporary file is removed and the reason returned.
std::optional<std::string> write_uninstall_script(const std::string& path, const std::string& text) {
    std::string temp_name = path + ".XXXXXX";
    const int fd = mkstemp(temp_name.data());
    if (fd < 0) return std::strerror(errno);
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string error = std::strerror(errno);
            close(fd);
            unlink(temp_name.c_str());
            return error;
        }
        // A write may take only part of the text; the loop carries on from there.
        written += static_cast<size_t>(n);
    }
    std::string error;
    // mkstemp creates the file readable and writable by its owner alone; this adds the owner's
    // execute right before the final name appears.
    if (fchmod(fd, 0700) != 0) error = std::strerror(errno);
    // close comes first in the condition so that it runs even after a failed fchmod, while the
    // earlier error is the one kept.
    if (close(fd) != 0 && error.empty()) error = std::strerror(errno);
    if (error.empty() && rename(temp_name.c_str(), path.c_str()) != 0) error = std::strerror(errno);
    if (!error.empty()) {
        unlink(temp_name.c_str());
        return error;
    }
    return std::nullopt;
}

}  // namespace quiva
