#pragma once

#include <string>

// Every test here works below one fresh folder in the temporary folder. The
// helpers reach entries by the \\?\ form, so a name with a trailing dot or
// space and a path beyond 260 characters are made and read exactly.
namespace winbox {

// A fresh empty folder below the sandbox root, named after `hint`.
std::string fresh_dir(const std::string& hint);

void make_file(const std::string& path, const std::string& content = "x");
void make_dir(const std::string& path);
bool exists(const std::string& path);
std::string read_file(const std::string& path);  // empty when unreadable
void set_read_only(const std::string& path);
void remove_tree(const std::string& path);  // whatever it holds, read-only too
bool rename(const std::string& from, const std::string& to);
// A junction at `link` (a new folder) to the absolute folder `target`; false
// when the system makes none.
bool make_junction(const std::string& link, const std::string& target);

// A drive letter ("Q:") whose root is a scratch folder: the one named by
// QUIVA_TEST_DRIVE (scripts/test-windows maps one into the Wine prefix), else
// a free letter mapped to a fresh sandbox folder for the object's lifetime.
// empty() when neither is possible.
class ScratchDrive {
public:
    ScratchDrive();
    ~ScratchDrive();
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;
    bool empty() const { return _drive.empty(); }
    const std::string& drive() const { return _drive; }

private:
    std::string _drive;
    std::string _mapped_to;  // set when this object made the mapping
};

// Sets the current folder of the process, and of one drive, for its lifetime.
class CurrentFolders {
public:
    CurrentFolders(const std::string& process_folder, const std::string& drive, const std::string& drive_folder);
    ~CurrentFolders();
    CurrentFolders(const CurrentFolders&) = delete;
    CurrentFolders& operator=(const CurrentFolders&) = delete;

private:
    std::wstring _old_process;
    std::wstring _drive_variable;
};

}  // namespace winbox
