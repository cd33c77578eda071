#pragma once

#include <string>
#include <vector>

namespace quiva {

// The program's desktop entries that the uninstall script removes: the menu
// entry in $XDG_DATA_HOME and every $XDG_DATA_DIRS, and the launcher on the
// desktop folder (XDG_DESKTOP_DIR, else user-dirs.dirs, else ~/Desktop).
std::vector<std::string> program_desktop_entries();

}  // namespace quiva
