/*
 * Lists drives and graphics adapters from the fact source, filling gaps from a second place. Disks
 * fall back to the mounted partitions when no drive was listed, and an adapter without a plausible
 * memory size is looked up in the registry by its name. Neither list reports failure to its
 * caller: a failed listing goes to the console and what was gathered is returned.
 */
#include "engines/hardware/hardware_info.h"

namespace quiva {

namespace {

// The Windows device class of display adapters; its subkeys describe the installed adapters'
// drivers.
const char* const display_adapter_class_key =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";

// Cuts blanks at both ends: for "  AB12 " first is 2 and the last kept position 5, so 5 - 2 + 1 =
// 4 characters remain. Text of blanks alone must return early, since substr throws when it starts
// at npos.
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
        const Outcome<std::vector<DiskDriveFacts>> drives = source->disk_drives();
        if (!drives) _console << "获取物理磁盘信息失败: " << drives.error() << std::endl;
        // A failed listing counts as an empty one, so control goes on to the partitions.
        for (const auto& drive : drives.value_or(std::vector<DiskDriveFacts>{})) {
            DiskFacts disk;
            disk.model = drive.model.value_or("");
            disk.total = drive.size.value_or(0);
            disk.media_type = drive.media_type.value_or("");
            disk.interface_type = drive.interface_type.value_or("");
            disk.firmware = drive.firmware.value_or("");
            disk.serial = trimmed(drive.serial_number.value_or(""));
            // Set for every drive, with 512 assumed when unknown, so an absent value marks a
            // partition entry.
            disk.bytes_per_sector = drive.bytes_per_sector.value_or(512);
            disks.push_back(std::move(disk));
        }
    }
    // Adding partitions to listed drives would count the same storage twice.
    if (!disks.empty()) return disks;
    for (const auto& partition : _stats->disk_partitions().value_or(std::vector<Partition>{})) {
        // A drive whose usage cannot be read is left out.
        const Outcome<DiskUsage> usage = _stats->disk_usage(partition.mountpoint);
        if (!usage) continue;
        DiskFacts disk;
        disk.model = partition.device;
        disk.total = static_cast<std::int64_t>(usage->total);
        disks.push_back(std::move(disk));
    }
    return disks;
}

// Gives 0 when the registry, the class key or a fitting entry is missing, but a failure when the
// subkeys cannot be counted; gpu_facts ends its listing on the latter.
Outcome<std::int64_t> HardwareInfo::_registry_video_memory(const std::string& adapter_name) {
    if (!_registry) return 0;
    auto class_key = _registry->open(RegistryHive::local_machine, display_adapter_class_key);
    if (!class_key) return 0;
    const Outcome<int> count = class_key->subkey_count();
    if (!count) return Failure{count.error()};
    for (int index = 0; index < *count; ++index) {
        auto subkey = class_key->open_subkey(index);
        if (!subkey) continue;
        auto description = subkey->read_text("DriverDesc");
        if (!description) continue;
        // Either name may contain the other, so "Adapter X" fits "Adapter X Series" and the
        // reverse.
        if (description->find(adapter_name) == std::string::npos &&
            adapter_name.find(*description) == std::string::npos)
            continue;
        auto memory = subkey->read_number("HardwareInformation.qwMemorySize");
        // A fitting entry without a positive size does not end the search, as a later one may hold
        // it.
        if (memory && *memory > 0) return *memory;
    }
    return 0;
}

std::vector<GpuFacts> HardwareInfo::gpu_facts() {
    std::vector<GpuFacts> adapters;
    auto source = _source();
    if (!source) return adapters;
    const Outcome<std::vector<GraphicsAdapterFacts>> listed = source->graphics_adapters();
    if (!listed) {
        _console << "GPU info error: " << listed.error() << std::endl;
        return adapters;
    }
    for (const auto& adapter : *listed) {
        GpuFacts gpu;
        gpu.name = adapter.name.value_or("");
        std::int64_t ram = adapter.adapter_ram.value_or(0);
        // A negative size or one above the limit counts as unknown, which sends it to the registry
        // lookup like a missing one.
        if (ram < 0 || ram > max_adapter_ram) ram = 0;
        if (ram == 0) {
            // A registry that cannot be read ends the listing with what it holds.
            const Outcome<std::int64_t> registry_ram = _registry_video_memory(gpu.name);
            if (!registry_ram) {
                _console << "GPU info error: " << registry_ram.error() << std::endl;
                return adapters;
            }
            ram = *registry_ram;
        }
        gpu.adapter_ram = ram;
        // Missing sizes read as 0, so the text becomes "0 x 0", the same as the field's default.
        const std::int64_t width = adapter.horizontal_resolution.value_or(0);
        const std::int64_t height = adapter.vertical_resolution.value_or(0);
        gpu.driver_version = adapter.driver_version.value_or("Unknown");
        gpu.video_processor = adapter.video_processor.value_or("Unknown");
        gpu.video_mode = adapter.video_mode.value_or("Unknown");
        gpu.resolution = std::to_string(width) + " x " + std::to_string(height);
        adapters.push_back(std::move(gpu));
    }
    return adapters;
}

}  // namespace quiva
