/*
 * Sends an entry to the trash through GIO and reports a failure with its error text; it supplies
 * no icons.
 */
#include "platform/linux/gio_file_shell.h"

#include <gio/gio.h>

#include <cstring>

namespace quiva {

RecycleOutcome GioFileShell::move_to_recycle_bin(const std::string& absolute_path) {
    RecycleOutcome outcome;
    // c_str() would end at an embedded NUL, and the shortened path could name a different entry.
    if (absolute_path.find('\0') != std::string::npos) {
        outcome.kind = RecycleOutcome::Kind::failure;
        outcome.error = std::strerror(EINVAL);
        return outcome;
    }
    GFile* file = g_file_new_for_path(absolute_path.c_str());
    GError* error = nullptr;
    const gboolean trashed = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (trashed) return outcome;
    outcome.kind = RecycleOutcome::Kind::failure;
    // The message belongs to the GError, so it is read before g_clear_error frees it.
    outcome.error = error && error->message ? error->message : "unknown error";
    g_clear_error(&error);
    return outcome;
}

std::optional<ShellIcon> GioFileShell::small_icon(const std::string&) { return std::nullopt; }

std::shared_ptr<FileShell> default_file_shell() { return std::make_shared<GioFileShell>(); }

}  // namespace quiva
