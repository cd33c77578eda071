#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quiva {

// Starts the uninstaller or the uninstall script as a process of its own that
// outlives the program. No shell reads the arguments: each is passed as is.
class UninstallLauncher {
public:
    virtual ~UninstallLauncher() = default;

    // Absent when the process has started; otherwise why it could not.
    virtual std::optional<std::string> start_detached(const std::string& program,
                                                      const std::vector<std::string>& arguments) = 0;
};

// The real backend of this platform.
std::shared_ptr<UninstallLauncher> default_uninstall_launcher();

}  // namespace quiva
