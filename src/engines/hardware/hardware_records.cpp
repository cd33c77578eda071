/*
 * Converts the typed facts into records, one overload for each kind, with the overload for the
 * whole set calling the others. The key names are the contract with readers, who look values up by
 * these strings, so a renamed key makes them fall back to their defaults. Optional facts are
 * treated in two ways: some leave their key out, while interface addresses keep the key with a
 * null value.
 */
#include "engines/hardware/hardware_info.h"

namespace quiva {

namespace {

// Keeps the key visible with a null, which Record::text answers with the reader's default just
// like a missing key.
RecordValue text_or_null(const std::optional<std::string>& text) {
    return text ? RecordValue(*text) : RecordValue(nullptr);
}

}  // namespace

Record to_record(const CpuFacts& cpu) {
    Record record{{"processor", cpu.processor},
                  {"physical_cores", cpu.physical_cores},
                  {"total_cores", cpu.total_cores},
                  {"max_frequency", cpu.max_frequency},
                  {"current_frequency", cpu.current_frequency},
                  {"cpu_percent", cpu.cpu_percent}};
    // Set after the fixed keys, so these two come last when present. When absent they have no key
    // at all, and contains tells the difference.
    if (cpu.name) record.set("name", *cpu.name);
    if (cpu.manufacturer) record.set("manufacturer", *cpu.manufacturer);
    return record;
}

// The modules appear under "slots", a list that is present but empty when no module is known.
Record to_record(const MemoryFacts& memory) {
    RecordList slots;
    for (const auto& slot : memory.modules) slots.push_back(Record{{"capacity", slot.capacity}, {"speed", slot.speed}});
    return Record{{"total", memory.total},
                  {"available", memory.available},
                  {"used", memory.used},
                  {"percentage", memory.percentage},
                  {"swap_total", memory.swap_total},
                  {"swap_used", memory.swap_used},
                  {"swap_percentage", memory.swap_percentage},
                  {"speed", memory.speed},
                  {"type", memory.type},
                  {"slots", slots}};
}

Record to_record(const DiskFacts& disk) {
    Record record{{"model", disk.model},
                  {"total", disk.total},
                  {"media_type", disk.media_type},
                  {"interface_type", disk.interface_type},
                  {"firmware", disk.firmware},
                  {"serial", disk.serial}};
    // A partition entry therefore has six keys and a drive seven.
    if (disk.bytes_per_sector) record.set("bytes_per_sector", *disk.bytes_per_sector);
    return record;
}

Record to_record(const GpuFacts& gpu) {
    return Record{{"name", gpu.name},
                  {"adapter_ram", gpu.adapter_ram},
                  {"driver_version", gpu.driver_version},
                  {"video_processor", gpu.video_processor},
                  {"video_mode", gpu.video_mode},
                  {"resolution", gpu.resolution}};
}

// The eight keys are present even when their texts are empty, as edition is after the fallback.
Record to_record(const SystemFacts& system) {
    return Record{{"system", system.system},       {"release", system.release},
                  {"version", system.version},     {"machine", system.machine},
                  {"processor", system.processor}, {"hostname", system.hostname},
                  {"boot_time", system.boot_time}, {"edition", system.edition}};
}

// Interface names become the keys, in the order of the list. A repeated name would replace the
// earlier entry; network_facts supplies each name once.
Record to_record(const std::vector<std::pair<std::string, InterfaceFacts>>& network) {
    Record interfaces;
    for (const auto& [name, addresses] : network)
        interfaces.set(name, Record{{"mac", text_or_null(addresses.mac)}, {"ip", text_or_null(addresses.ip)}});
    return interfaces;
}

// The order of the set calls is the key order of the result, and it counts when two records are
// compared. Empty device lists still get their keys.
Record to_record(const HardwareFacts& facts) {
    RecordList disks;
    for (const auto& disk : facts.disks) disks.push_back(to_record(disk));
    RecordList adapters;
    for (const auto& gpu : facts.gpu) adapters.push_back(to_record(gpu));
    Record info;
    info.set("system", to_record(facts.system));
    info.set("cpu", to_record(facts.cpu));
    info.set("memory", to_record(facts.memory));
    info.set("disks", disks);
    info.set("gpu", adapters);
    info.set("network", to_record(facts.network));
    return info;
}

}  // namespace quiva
