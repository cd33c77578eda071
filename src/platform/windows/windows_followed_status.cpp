/*
 * Reads whether a path is a folder and how large it is, with links followed to their target. The
 * path is opened for its attributes alone and the open handle is asked, so the answer describes
 * the target and not the link.
 */
#include "platform/followed_status.h"

#include "platform/windows/windows_handle.h"
#include "platform/windows/windows_paths.h"

#include <windows.h>

namespace quiva {

namespace {

// Opening without FILE_FLAG_OPEN_REPARSE_POINT resolves links and junctions.
class WindowsFollowedStatusReader : public FollowedStatusReader {
public:
    std::optional<FollowedStatus> read(const std::string& path) override {
        const win::UniqueHandle file(CreateFileW(win::extended_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        // Nothing is returned when the open or the query fails, as for a missing path or a
        // dangling link.
        if (!file || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
        FollowedStatus status;
        status.is_directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301 bytes.
        status.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        return status;
    }
};

}  // namespace

std::shared_ptr<FollowedStatusReader> default_followed_status_reader() {
    return std::make_shared<WindowsFollowedStatusReader>();
}

}  // namespace quiva
