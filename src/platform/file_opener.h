#pragma once

#include <memory>
#include <string>

namespace quiva {

struct OpenOutcome {
    bool ok = false;
    std::string error;  // the opener's own message when it failed
};

// Opens a file with the application the desktop associates with its type.
// Blocks until the opener has answered: call it off the GUI thread.
class FileOpener {
public:
    virtual ~FileOpener() = default;
    virtual OpenOutcome open(const std::string& path) = 0;
};

// xdg-open on Linux, the shell on Windows.
std::shared_ptr<FileOpener> default_file_opener();

}  // namespace quiva
