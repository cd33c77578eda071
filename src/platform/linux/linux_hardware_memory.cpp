#include "platform/linux/linux_hardware_facts.h"

#include "platform/linux/smbios.h"
#include "platform/linux/sysfs_text.h"

namespace quiva {

// Installed modules from SMBIOS type 17. The table is readable by root only; other
// users get udev's copy of the same facts when udev keeps one, else no module is known.
Outcome<std::vector<MemoryModuleFacts>> LinuxHardwareFacts::memory_modules() {
    std::vector<MemoryModuleFacts> modules;
    std::vector<SmbiosMemoryDevice> devices;
    if (auto table = sysfs::read_text(file("/sys/firmware/dmi/tables/DMI")))
        devices = parse_smbios_memory_devices(*table);
    else if (auto database = sysfs::read_text(file("/run/udev/data/+dmi:id")))
        devices = parse_udev_memory_devices(*database);
    for (const auto& device : devices) {
        if (device.size_bytes && *device.size_bytes == 0) continue;  // empty slot
        MemoryModuleFacts module;
        if (device.size_bytes) module.capacity = static_cast<std::int64_t>(*device.size_bytes);
        if (device.speed) module.speed = static_cast<std::int64_t>(*device.speed);
        if (device.configured_speed) module.configured_speed = static_cast<std::int64_t>(*device.configured_speed);
        if (device.memory_type) module.smbios_type = static_cast<int>(*device.memory_type);
        module.device_locator = sysfs::non_empty(device.device_locator);
        module.bank_label = sysfs::non_empty(device.bank_locator);
        module.manufacturer = sysfs::non_empty(device.manufacturer);
        module.part_number = sysfs::non_empty(device.part_number);
        module.serial_number = sysfs::non_empty(device.serial_number);
        modules.push_back(std::move(module));
    }
    return modules;
}

}  // namespace quiva
