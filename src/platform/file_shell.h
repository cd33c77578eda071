#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quiva {

// Outcome of a recycle-bin move. The Windows shell answers with a number
// (0 = done); other backends report done or a failure text.
struct RecycleOutcome {
    enum class Kind { done, shell_code, failure } kind = Kind::done;
    int code = 0;
    std::string error;
};

// A shell icon handle (HICON on Windows).
using ShellIcon = std::uintptr_t;

// The desktop shell's file services.
class FileShell {
public:
    virtual ~FileShell() = default;

    // Moves an absolute path (bytes) to the recycle bin / the desktop's trash.
    virtual RecycleOutcome move_to_recycle_bin(const std::string& absolute_path) = 0;
    // The small shell icon of the path; absent where the shell has none.
    virtual std::optional<ShellIcon> small_icon(const std::string& path) = 0;
};

std::shared_ptr<FileShell> default_file_shell();

}  // namespace quiva
