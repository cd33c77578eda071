#include "platform/windows/windows_system_stats.h"
#include "platform/windows/windows_text.h"

#include <windows.h>


namespace quiva {

// Fixed drives only: removable, network, optical and RAM drives have no drive card.
Outcome<std::vector<Partition>> WindowsSystemStats::disk_partitions() {
    wchar_t roots[512] = {};
    const DWORD n = GetLogicalDriveStringsW(static_cast<DWORD>(std::size(roots) - 1), roots);
    if (n == 0 || n >= std::size(roots)) return Failure{"GetLogicalDriveStrings: " + win::error_text(GetLastError())};
    std::vector<Partition> partitions;
    for (const wchar_t* root = roots; *root; root += wcslen(root) + 1) {
        if (GetDriveTypeW(root) != DRIVE_FIXED) continue;
        wchar_t fs_name[MAX_PATH + 1] = {};
        DWORD flags = 0;
        // A drive that does not answer (locked by BitLocker, say) keeps an empty type.
        if (!GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, fs_name, MAX_PATH + 1)) flags = 0;
        const std::string text = win::narrow(root);
        partitions.push_back(Partition{text, text, win::narrow(fs_name),
                                       (flags & FILE_READ_ONLY_VOLUME) ? "ro,fixed" : "rw,fixed"});
    }
    return partitions;
}

Outcome<DiskUsage> WindowsSystemStats::disk_usage(const std::string& path) {
    ULARGE_INTEGER free_for_user{}, total{}, free_total{};
    if (!GetDiskFreeSpaceExW(win::widen(path).c_str(), &free_for_user, &total, &free_total))
        return Failure{"GetDiskFreeSpaceEx " + path + ": " + win::error_text(GetLastError())};
    DiskUsage usage;
    usage.total = total.QuadPart;
    usage.free = free_for_user.QuadPart;
    usage.used = usage.total > free_total.QuadPart ? usage.total - free_total.QuadPart : 0;
    // The share counts only the space this user can reach (quotas), as on Linux.
    usage.percent = percent_of(usage.used, usage.used + usage.free);
    return usage;
}

}  // namespace quiva
