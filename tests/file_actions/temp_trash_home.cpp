// GLib keeps the first answer for the home and data folders, so both point
// into a temporary folder before anything can ask: a trash test never
// reaches the real trash.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct TempTrashHome {
    std::string root;
    TempTrashHome() {
        char templ[] = "/tmp/quiva-file-actions-XXXXXX";
        if (!mkdtemp(templ)) std::abort();
        root = templ;
        const std::string data = root + "/.local/share";
        std::filesystem::create_directories(data);
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    ~TempTrashHome() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

const TempTrashHome temp_trash_home;

}  // namespace
