#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quiva {

// Everything the uninstall procedure needs to know about this installation.
struct UninstallSite {
    std::string install_dir;                 // the folder of the running executable
    std::optional<std::string> uninstaller;  // present when one sits beside the executable
    // The uninstaller runs while the program waits and reports its outcome
    // (uninstall_outcome.h); otherwise it is started on its own and the program quits.
    bool uninstaller_reports_outcome = false;
    std::string script_path;                 // where the deletion script is written
    std::string script_text;
    std::vector<std::string> script_command;  // program and arguments that run the script
    std::optional<std::string> refusal;       // why direct deletion is refused, when it is
};

// The site of the running program, read from the system and the environment.
UninstallSite current_uninstall_site();

// Writes `text` to `path`, replacing what is there (a link is replaced, not
// followed). Absent on success, otherwise the reason.
std::optional<std::string> write_uninstall_script(const std::string& path, const std::string& text);

}  // namespace quiva
