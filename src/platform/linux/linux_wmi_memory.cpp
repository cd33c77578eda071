#include "platform/linux/linux_wmi.h"

#include "platform/linux/smbios.h"
#include "platform/linux/sysfs_text.h"

namespace quiva {

int cim_memory_type(int smbios_type) {
    switch (smbios_type) {
    case 0x01: return 1;   // Other
    case 0x02: return 0;   // Unknown
    case 0x03: return 2;   // DRAM
    case 0x0F: return 17;  // SDRAM
    case 0x11: return 19;  // RDRAM
    case 0x12: return 20;  // DDR
    case 0x13: return 21;  // DDR2
    case 0x14: return 22;  // DDR2 FB-DIMM
    case 0x18: return 24;  // DDR3
    case 0x19: return 25;  // FBD2
    case 0x1A: return 26;  // DDR4
    default: return smbios_type >= 0x1B ? smbios_type : 0;
    }
}

namespace {

void set_text(WmiObject& object, const char* name, const std::string& value) {
    if (value.empty()) object.set_null(name);
    else object.set(name, value);
}

}  // namespace

// Installed modules from SMBIOS type 17. The table is readable by root only; other
// users get udev's copy of the same facts when udev keeps one, else no module is known.
std::vector<WmiObject> LinuxWmiConnection::physical_memory() {
    std::vector<WmiObject> modules;
    std::vector<SmbiosMemoryDevice> devices;
    if (auto table = sysfs::read_text(file("/sys/firmware/dmi/tables/DMI")))
        devices = parse_smbios_memory_devices(*table);
    else if (auto database = sysfs::read_text(file("/run/udev/data/+dmi:id")))
        devices = parse_udev_memory_devices(*database);
    for (const auto& device : devices) {
        if (device.size_bytes && *device.size_bytes == 0) continue;  // empty slot
        WmiObject module;
        if (device.size_bytes) module.set("Capacity", std::to_string(*device.size_bytes));
        else module.set_null("Capacity");
        if (device.speed) module.set("Speed", static_cast<std::int64_t>(*device.speed));
        else module.set_null("Speed");
        if (device.configured_speed)
            module.set("ConfiguredClockSpeed", static_cast<std::int64_t>(*device.configured_speed));
        else module.set_null("ConfiguredClockSpeed");
        if (device.memory_type) {
            module.set("MemoryType", static_cast<std::int64_t>(cim_memory_type(*device.memory_type)));
            module.set("SMBIOSMemoryType", static_cast<std::int64_t>(*device.memory_type));
        } else {
            module.set_null("MemoryType");
            module.set_null("SMBIOSMemoryType");
        }
        set_text(module, "DeviceLocator", device.device_locator);
        set_text(module, "BankLabel", device.bank_locator);
        set_text(module, "Manufacturer", device.manufacturer);
        set_text(module, "PartNumber", device.part_number);
        set_text(module, "SerialNumber", device.serial_number);
        modules.push_back(std::move(module));
    }
    return modules;
}

}  // namespace quiva
