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
    if (auto source = _source()) {
        try {
            for (const auto& drive : source->disk_drives()) {
                DiskFacts disk;
                disk.model = drive.model.value_or("");
                disk.total = drive.size.value_or(0);
                disk.media_type = drive.media_type.value_or("");
                disk.interface_type = drive.interface_type.value_or("");
                disk.firmware = drive.firmware.value_or("");
                disk.serial = trimmed(drive.serial_number.value_or(""));
                disk.bytes_per_sector = drive.bytes_per_sector.value_or(512);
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
    auto source = _source();
    if (!source) return adapters;
    try {
        for (const auto& adapter : source->graphics_adapters()) {
            GpuFacts gpu;
            gpu.name = adapter.name.value_or("");
            std::int64_t ram = adapter.adapter_ram.value_or(0);
            if (ram < 0 || ram > max_adapter_ram) ram = 0;
            if (ram == 0) ram = _registry_video_memory(gpu.name);
            gpu.adapter_ram = ram;
            const std::int64_t width = adapter.horizontal_resolution.value_or(0);
            const std::int64_t height = adapter.vertical_resolution.value_or(0);
            gpu.driver_version = adapter.driver_version.value_or("Unknown");
            gpu.video_processor = adapter.video_processor.value_or("Unknown");
            gpu.video_mode = adapter.video_mode.value_or("Unknown");
            gpu.resolution = std::to_string(width) + " x " + std::to_string(height);
            adapters.push_back(std::move(gpu));
        }
    } catch (const std::exception& e) {
        _console << "GPU info error: " << e.what() << std::endl;
    }
    return adapters;
}

}  // namespace quiva
