/*
 * Searches a folder tree for the first place where a different volume is reached. The volume
 * serial number of the top folder is read once and serves as the reference for the whole walk.
 * Folders wait on an explicit stack; each is listed in turn, its mount points and junctions are
 * compared with the reference, and its plain subfolders are pushed. The walk ends at the first
 * match or when the stack is empty.
 */
#include "platform/windows/windows_mounts_below.h"

#include "platform/windows/windows_handle.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_text.h"

#include <windows.h>

#include <vector>

namespace quiva::win {
namespace {

// The volume the folder lies on, links followed: a junction answers for its target.
std::optional<DWORD> volume_of(const std::string& path) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all. Adding
    // FILE_FLAG_OPEN_REPARSE_POINT would open the junction itself and report the wrong volume.
    const UniqueHandle h(CreateFileW(extended_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h || !GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
    return info.dwVolumeSerialNumber;
}

// Volume mount points and junctions share the mount-point reparse tag;
// either one reaching another volume is a mount for a move to the bin.
bool reaches_other_volume(const std::string& path, const WIN32_FIND_DATAW& data, DWORD volume) {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    // dwReserved0 holds a reparse tag only when the attribute tested above is set, so the order of
    // these two tests matters.
    if (data.dwReserved0 != IO_REPARSE_TAG_MOUNT_POINT) return false;
    const std::optional<DWORD> target = volume_of(path);
    return target && *target != volume;
}

}  // namespace

std::optional<std::string> mount_point_below(const std::string& top) {
    const std::optional<DWORD> volume = volume_of(top);
    if (!volume) return std::nullopt;
    std::vector<std::string> pending{top};
    while (!pending.empty()) {
        const std::string dir = pending.back();
        pending.pop_back();
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileExW(extended_pattern(dir).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                    nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (h == INVALID_HANDLE_VALUE) continue;
        std::optional<std::string> found;
        do {
            const std::wstring name = data.cFileName;
            // In a do-while loop, continue jumps to the condition, so the search still advances to
            // the next entry.
            if (name == L"." || name == L".." || !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            const std::string child = dir + "\\" + narrow(name);
            if (reaches_other_volume(child, data, *volume)) found = child;
            else if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) pending.push_back(child);
        } while (!found && FindNextFileW(h, &data));
        // Both ways out of the loop, a match or the end of the listing, pass here; a search handle
        // needs FindClose, not CloseHandle.
        FindClose(h);
        if (found) return found;
    }
    return std::nullopt;
}

}  // namespace quiva::win
