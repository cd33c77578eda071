#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quiva {

// One SMBIOS type 17 structure (Memory Device). Absent optionals are values
// the firmware marks unknown or a table too old to carry them.
struct SmbiosMemoryDevice {
    std::optional<std::uint64_t> size_bytes;  // 0: an empty slot
    std::optional<std::uint8_t> memory_type;  // raw SMBIOS code (0x1A DDR4, 0x22 DDR5, ...)
    std::optional<std::uint32_t> speed;       // MT/s
    std::optional<std::uint32_t> configured_speed;
    std::string device_locator;
    std::string bank_locator;
    std::string manufacturer;
    std::string serial_number;
    std::string part_number;
};

// The memory devices of a raw SMBIOS structure table (/sys/firmware/dmi/tables/DMI),
// in table order. A truncated table yields the devices that were whole.
std::vector<SmbiosMemoryDevice> parse_smbios_memory_devices(const std::string& table);

// The same devices as systemd-udev's dmi_memory_id recorded them in the world-readable
// udev database (/run/udev/data/+dmi:id, "E:MEMORY_DEVICE_<n>_<FIELD>=" lines); the
// route for programs that may not read the root-only SMBIOS table.
std::vector<SmbiosMemoryDevice> parse_udev_memory_devices(const std::string& database);

}  // namespace quiva
