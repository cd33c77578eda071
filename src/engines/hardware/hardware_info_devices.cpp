#include "engines/hardware/hardware_info.h"

#include <stdexcept>

namespace quiva {

namespace {

const char* const display_adapter_class_key =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";

std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    auto first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

std::vector<DiskFacts> HardwareInfo::disk_facts() {
    std::vector<DiskFacts> disks;
    if (auto wmi = _wmi()) {
        try {
            for (const auto& drive : wmi->query("Win32_DiskDrive")) {
                const std::string size = wmi_text(drive, "Size").value_or("");
                DiskFacts disk;
                disk.model = wmi_text(drive, "Model").value_or("");
                disk.total = size.empty() ? 0 : wmi_integer(drive, "Size").value_or(0);
                disk.media_type = wmi_text(drive, "MediaType").value_or("");
                disk.interface_type = wmi_text(drive, "InterfaceType").value_or("");
                disk.firmware = wmi_text(drive, "FirmwareRevision").value_or("");
                disk.serial = trimmed(wmi_text(drive, "SerialNumber").value_or(""));
                disk.bytes_per_sector = wmi_integer(drive, "BytesPerSector").value_or(512);
                disks.push_back(std::move(disk));
            }
        } catch (const std::exception& e) {
            _console << "获取物理磁盘信息失败: " << e.what() << std::endl;
        }
    }
    if (disks.empty()) {
        try {
            for (const auto& partition : _stats->disk_partitions()) {
                try {
                    const DiskUsage usage = _stats->disk_usage(partition.mountpoint);
                    DiskFacts disk;
                    disk.model = partition.device;
                    disk.total = static_cast<std::int64_t>(usage.total);
                    disks.push_back(std::move(disk));
                } catch (const std::exception&) {
                    // A drive whose usage cannot be read is left out.
                }
            }
        } catch (const std::exception&) {
        }
    }
    return disks;
}

std::int64_t HardwareInfo::_registry_video_memory(const std::string& adapter_name) {
    if (!_registry) return 0;
    auto class_key = _registry->open(RegistryHive::local_machine, display_adapter_class_key);
    if (!class_key) return 0;
    const int count = class_key->subkey_count();
    for (int index = 0; index < count; ++index) {
        auto subkey = class_key->open_subkey(index);
        if (!subkey) continue;
        auto description = subkey->read_text("DriverDesc");
        if (!description) continue;
        if (description->find(adapter_name) == std::string::npos &&
            adapter_name.find(*description) == std::string::npos)
            continue;
        auto memory = subkey->read_number("HardwareInformation.qwMemorySize");
        if (memory && *memory > 0) return *memory;
    }
    return 0;
}

std::vector<GpuFacts> HardwareInfo::gpu_facts() {
    std::vector<GpuFacts> adapters;
    auto wmi = _wmi();
    if (!wmi) return adapters;
    try {
        for (const auto& adapter : wmi->query("Win32_VideoController")) {
            GpuFacts gpu;
            gpu.name = wmi_text(adapter, "Name").value_or("");
            std::int64_t ram = wmi_integer(adapter, "AdapterRAM").value_or(0);
            if (ram < 0 || ram > max_adapter_ram) ram = 0;
            if (ram == 0) ram = _registry_video_memory(gpu.name);
            gpu.adapter_ram = ram;
            const std::int64_t width = wmi_integer(adapter, "CurrentHorizontalResolution").value_or(0);
            const std::int64_t height = wmi_integer(adapter, "CurrentVerticalResolution").value_or(0);
            gpu.driver_version = wmi_text(adapter, "DriverVersion").value_or("Unknown");
            gpu.video_processor = wmi_text(adapter, "VideoProcessor").value_or("Unknown");
            gpu.video_mode = wmi_text(adapter, "VideoModeDescription").value_or("Unknown");
            gpu.resolution = std::to_string(width) + " x " + std::to_string(height);
            adapters.push_back(std::move(gpu));
        }
    } catch (const std::exception& e) {
        _console << "GPU info error: " << e.what() << std::endl;
    }
    return adapters;
}

}  // namespace quiva
