#pragma once

#include "platform/file_shell.h"

namespace quiva {

// The freedesktop.org trash through GIO: the entry lands in the trash of its
// own filesystem, with a .trashinfo naming its original path, where the
// desktop's trash can restore it.
class GioFileShell : public FileShell {
public:
    RecycleOutcome move_to_recycle_bin(const std::string& absolute_path) override;
    std::optional<ShellIcon> small_icon(const std::string& path) override;
};

}  // namespace quiva
