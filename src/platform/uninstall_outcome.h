#pragma once

namespace quiva {

// What an uninstaller that is waited for reports through its exit code. The
// packaged Linux uninstaller (packaging/uninstall) uses exactly these codes.
enum class UninstallOutcome {
    removed,
    no_pkexec,               // nothing can raise the user's rights
    authentication_refused,  // dismissed, not authorised, or no agent to ask
    package_manager_busy,    // another package operation holds the lock
    failed,
};

inline UninstallOutcome uninstall_outcome(int exit_code) {
    switch (exit_code) {
        case 0: return UninstallOutcome::removed;
        case 3: return UninstallOutcome::no_pkexec;
        case 4: return UninstallOutcome::authentication_refused;
        case 5: return UninstallOutcome::package_manager_busy;
        default: return UninstallOutcome::failed;
    }
}

}  // namespace quiva
