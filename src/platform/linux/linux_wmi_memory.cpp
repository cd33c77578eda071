#include "platform/linux/linux_wmi.h"

#include "platform/linux/smbios.h"
#include "platform/linux/sysfs_text.h"

namespace quiva {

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
        // The raw code, as Windows 10 and later give it; the CIM code is 0 (Unknown)
        // there for current memory, and so it is here.
        module.set("MemoryType", std::int64_t{0});
        if (device.memory_type) module.set("SMBIOSMemoryType", static_cast<std::int64_t>(*device.memory_type));
        else module.set_null("SMBIOSMemoryType");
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
