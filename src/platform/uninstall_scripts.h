#pragma once

#include <string>
#include <vector>

namespace quiva {

// The Windows batch script that removes the installation folder, the Start
// Menu folder and the desktop shortcuts: UTF-8 without BOM, CR LF line ends.
std::string windows_uninstall_script(const std::string& install_dir);

// The POSIX sh script that removes the installation folder and the given
// desktop entries. Every path is one single-quoted word.
std::string posix_uninstall_script(const std::string& install_dir,
                                   const std::vector<std::string>& desktop_entries);

// `text` as one sh word that the shell takes literally, whatever it holds.
std::string shell_single_quote(const std::string& text);

}  // namespace quiva
