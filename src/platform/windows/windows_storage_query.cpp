// Solid-state and NVMe facts of the device behind a drive, from the device itself:
// the seek-penalty property and the bus type of the storage device descriptor.
#include "platform/storage_query.h"
#include "platform/windows/windows_handle.h"
#include "platform/windows/windows_text.h"

#include <winioctl.h>

#include <cwctype>

namespace quiva {

namespace {

class WindowsStorageQuery : public StorageQuery {
public:
    // The drive Windows runs from, which is not always C:.
    bool is_system_drive(const std::string& drive) override {
        wchar_t folder[MAX_PATH + 1] = {};
        const UINT n = GetSystemWindowsDirectoryW(folder, MAX_PATH + 1);
        if (n < 2 || n > MAX_PATH || folder[1] != L':' || drive.size() < 2 || drive[1] != ':') return false;
        return towupper(folder[0]) == towupper(static_cast<wchar_t>(static_cast<unsigned char>(drive[0])));
    }

    std::optional<StorageFacts> query(const std::string& drive) override {
        const std::wstring path = L"\\\\.\\" + win::widen(drive.substr(0, 2));
        // No access rights are needed for property queries.
        const win::UniqueHandle opened(
            CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!opened) return std::nullopt;
        HANDLE device = opened.get();
        std::optional<StorageFacts> facts;

        STORAGE_PROPERTY_QUERY query{};
        query.PropertyId = StorageDeviceSeekPenaltyProperty;
        query.QueryType = PropertyStandardQuery;
        DEVICE_SEEK_PENALTY_DESCRIPTOR penalty{};
        DWORD returned = 0;
        if (DeviceIoControl(device, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &penalty, sizeof penalty,
                            &returned, nullptr) &&
            returned >= sizeof penalty) {
            facts = StorageFacts{};
            facts->solid_state = !penalty.IncursSeekPenalty;
        }

        query.PropertyId = StorageDeviceProperty;
        BYTE buffer[1024] = {};
        if (DeviceIoControl(device, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, buffer, sizeof buffer,
                            &returned, nullptr) &&
            returned >= sizeof(STORAGE_DEVICE_DESCRIPTOR)) {
            const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(buffer);
            if (!facts) facts = StorageFacts{};
            facts->nvme = descriptor->BusType == BusTypeNvme;
        }
        return facts;
    }
};

}  // namespace

std::shared_ptr<StorageQuery> default_storage_query() { return std::make_shared<WindowsStorageQuery>(); }

}  // namespace quiva
