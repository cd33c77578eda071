/*
 * Gives the Windows file tests a private folder tree and the basic operations to fill, inspect and
 * clear it without going through the code under test. The first fresh_dir call creates a randomly
 * named root in the temporary folder, and a static object removes that root when the process ends.
 * Paths are only prefixed, not normalised, so callers have to pass absolute paths with single
 * backslashes and no dot components. ScratchDrive and CurrentFolders change state outside the tree
 * and undo it in their destructors, so a CurrentFolders that uses a scratch drive belongs inside
 * that drive's lifetime.
 */
#include "fileops_windows/windows_sandbox.h"

#include <windows.h>
#include <winioctl.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

namespace winbox {

namespace {

std::wstring widen(const std::string& utf8) {
    // The conversion call treats a length of zero as an error, so empty text is answered before
    // it.
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Sandbox paths are absolute drive paths ("C:\...").
std::wstring exact(const std::string& path) { return L"\\\\?\\" + widen(path); }

// Removes an entry and everything below it, depth first, because Windows removes only empty
// folders. A missing entry is a quiet no-op.
void remove_all(const std::wstring& exact_path) {
    const DWORD a = GetFileAttributesW(exact_path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return;
    // A read-only attribute would make the delete fail, so it is cleared before anything else is
    // tried.
    SetFileAttributesW(exact_path.c_str(), FILE_ATTRIBUTE_NORMAL | (a & FILE_ATTRIBUTE_DIRECTORY));
    // A link or junction is removed itself and never entered, so the contents of its target stay.
    // DeleteFileW refuses a folder-type link, and RemoveDirectoryW then takes it.
    if (!(a & FILE_ATTRIBUTE_DIRECTORY) || (a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (!DeleteFileW(exact_path.c_str())) RemoveDirectoryW(exact_path.c_str());
        return;
    }
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((exact_path + L"\\*").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
        // The names are collected and the search handle is closed before any delete, because an
        // open handle could keep the folder from going away and deletes would change the listing
        // while it is read.
        std::vector<std::wstring> names;
        do {
            const std::wstring name = data.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(h, &data));
        FindClose(h);
        for (const auto& name : names) remove_all(exact_path + L"\\" + name);
    }
    RemoveDirectoryW(exact_path.c_str());
}

struct Root {
    std::string path;
    Root() {
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        std::wstring base(temp, n);
        if (!base.empty() && base.back() == L'\\') base.pop_back();
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            const std::wstring candidate = base + L"\\quiva-fileops-" + std::to_wstring(random());
            // Creation fails when the name is already taken, so success means that this process
            // owns the folder and may delete it at exit.
            if (CreateDirectoryW(candidate.c_str(), nullptr)) path = narrow(candidate);
        }
        if (path.empty()) throw std::runtime_error("no sandbox folder");
    }
    ~Root() { remove_all(exact(path)); }
};

const std::string& root() {
    // Made on first use, so a run that never asks for a folder leaves nothing behind.
    static Root r;
    return r.path;
}

}  // namespace

std::string fresh_dir(const std::string& hint) {
    // One counter serves all hints, so "twins" may become "twins-1" and a following "list" becomes
    // "list-2". No path repeats within a process.
    static int count = 0;
    const std::string dir = root() + "\\" + hint + "-" + std::to_string(++count);
    make_dir(dir);
    return dir;
}

void make_file(const std::string& path, const std::string& content) {
    // An existing file is emptied and overwritten, and nothing else can open the file while it is
    // being written.
    HANDLE h = CreateFileW(exact(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
    DWORD written = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(h);
}

void make_dir(const std::string& path) {
    if (!CreateDirectoryW(exact(path).c_str(), nullptr)) throw std::runtime_error("cannot create " + path);
}

bool exists(const std::string& path) { return GetFileAttributesW(exact(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string read_file(const std::string& path) {
    HANDLE h = CreateFileW(exact(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    // One read into this buffer returns at most the first 256 bytes, which suits the short marker
    // texts that the tests write.
    char buffer[256];
    DWORD read = 0;
    ReadFile(h, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(h);
    return std::string(buffer, read);
}

void remove_tree(const std::string& path) { remove_all(exact(path)); }

bool rename(const std::string& from, const std::string& to) {
    // With no flags set, the move fails if the target exists and does not copy across volumes.
    return MoveFileExW(exact(from).c_str(), exact(to).c_str(), 0) != 0;
}

bool make_junction(const std::string& link, const std::string& target) {
    if (!CreateDirectoryW(exact(link).c_str(), nullptr)) return false;
    // Opening a folder needs the backup flag, and the reparse flag opens the link itself rather
    // than following it.
    HANDLE h = CreateFileW(exact(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // The mount-point reparse buffer: the substitute name "\??\target", then
    // an empty print name, each ending in a NUL.
    const std::wstring substitute = L"\\??\\" + widen(target);
    // The two extra characters are the NULs after each name. For the target "C:\t" the substitute
    // has 8 characters, so the names take 20 bytes, the data length is 28, the substitute length
    // is 16 and the print name starts at 18.
    const std::size_t name_bytes = (substitute.size() + 1 + 1) * sizeof(wchar_t);
    const std::size_t header = 8, mount_header = 8;
    std::vector<std::byte> buffer(header + mount_header + name_bytes);
    auto put16 = [&](std::size_t at, std::size_t value) {
        const auto v = static_cast<unsigned short>(value);
        std::memcpy(buffer.data() + at, &v, 2);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.data(), &tag, 4);
    put16(4, mount_header + name_bytes);                     // ReparseDataLength
    put16(8, 0);                                             // SubstituteNameOffset
    put16(10, substitute.size() * sizeof(wchar_t));          // SubstituteNameLength
    put16(12, (substitute.size() + 1) * sizeof(wchar_t));    // PrintNameOffset
    put16(14, 0);                                            // PrintNameLength
    // The name goes in with its NUL. The second NUL, for the empty print name, is already there
    // because the vector starts zeroed.
    std::memcpy(buffer.data() + header + mount_header, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    nullptr, 0, &returned, nullptr);
    CloseHandle(h);
    // A failed conversion would leave an ordinary empty folder at the link's place, so it is taken
    // away again.
    if (!ok) RemoveDirectoryW(exact(link).c_str());
    return ok != 0;
}

void set_read_only(const std::string& path) { SetFileAttributesW(exact(path).c_str(), FILE_ATTRIBUTE_READONLY); }

ScratchDrive::ScratchDrive() {
    wchar_t given[8] = {};
    const DWORD n = GetEnvironmentVariableW(L"QUIVA_TEST_DRIVE", given, 8);
    const std::wstring given_root = std::wstring(given) + L"\\";
    // A return of 2 means that exactly two characters were read; an unset variable gives 0 and an
    // overlong one gives a larger number. _mapped_to stays empty on this path, so the destructor
    // leaves the given drive alone.
    if (n == 2 && given[1] == L':' && GetFileAttributesW(given_root.c_str()) != INVALID_FILE_ATTRIBUTES) {
        _drive = narrow(given);
        return;
    }
    const std::string folder = fresh_dir("drive-root");
    const DWORD used = GetLogicalDrives();
    for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter) {
        // Bit 0 stands for drive A:, so Q: is bit 16. A set bit means that the letter is taken.
        if (used & (1u << (letter - L'A'))) continue;
        const std::wstring name = {letter, L':'};
        if (!DefineDosDeviceW(0, name.c_str(), widen(folder).c_str())) return;
        // Some systems accept the mapping without serving files through it.
        make_file(folder + "\\marker");
        if (GetFileAttributesW((name + L"\\marker").c_str()) == INVALID_FILE_ATTRIBUTES) {
            // The exact-match flag removes only the definition that points to this folder, not
            // another one for the same letter.
            DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, name.c_str(), widen(folder).c_str());
            return;
        }
        _drive = narrow(name);
        _mapped_to = folder;
        return;
    }
}

ScratchDrive::~ScratchDrive() {
    if (_mapped_to.empty()) return;
    DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, widen(_drive).c_str(),
                     widen(_mapped_to).c_str());
}

CurrentFolders::CurrentFolders(const std::string& process_folder, const std::string& drive,
                               const std::string& drive_folder)
    : _drive_variable(L"=" + widen(drive)) {
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    // The first call returns the size with the NUL and the second the length without it, so the
    // second resize trims the terminator: 5, then 4 for "C:\t".
    _old_process.resize(n);
    _old_process.resize(GetCurrentDirectoryW(n, _old_process.data()));
    SetCurrentDirectoryW(widen(process_folder).c_str());
    // The hidden variable "=Q:" holds drive Q:'s current folder.
    SetEnvironmentVariableW(_drive_variable.c_str(), widen(drive_folder).c_str());
}

CurrentFolders::~CurrentFolders() {
    SetCurrentDirectoryW(_old_process.c_str());
    // A null value deletes the variable, so the drive has no current folder of its own afterwards.
    SetEnvironmentVariableW(_drive_variable.c_str(), nullptr);
}

}  // namespace winbox
