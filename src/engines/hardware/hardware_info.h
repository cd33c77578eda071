#pragma once

#include "engines/hardware/hardware_facts.h"
#include "engines/hardware/record.h"
#include "engines/hardware/hardware_fact_session.h"
#include "platform/host_identity.h"
#include "platform/registry.h"
#include "platform/system_stats.h"

#include <iostream>
#include <memory>

namespace quiva {

// Collects the machine's hardware and operating-system facts, as typed facts and
// as the string-keyed records made from them. Every call queries afresh; a fact
// source that cannot be opened or read degrades to fallback values. Without the
// processor and memory figures or the system's identification texts there are
// no facts: the typed calls fail and the records are empty.
class HardwareInfo {
public:
    explicit HardwareInfo(std::shared_ptr<SystemStats> stats = default_system_stats(),
                          std::shared_ptr<HardwareFactProvider> facts = default_hardware_fact_provider(),
                          std::shared_ptr<Registry> registry = default_registry(),
                          std::shared_ptr<HostIdentity> host = default_host_identity(),
                          std::ostream& console = std::cout);

    // Blocks for the one-second processor load sample.
    Outcome<CpuFacts> cpu_facts();
    Outcome<MemoryFacts> memory_facts();
    std::vector<DiskFacts> disk_facts();
    std::vector<GpuFacts> gpu_facts();
    std::vector<std::pair<std::string, InterfaceFacts>> network_facts();
    Outcome<SystemFacts> system_facts();
    // All of the above, in the order of get_all_info.
    Outcome<HardwareFacts> collect();

    Record get_cpu_info();
    Record get_memory_info();
    RecordList get_disk_info();
    RecordList get_gpu_info();
    Record get_network_info();
    Record get_system_info();
    Record get_all_info();

    static constexpr double load_sample_seconds = 1.0;
    static constexpr std::int64_t max_adapter_ram = 107374182400;  // 100 GiB

private:
    std::shared_ptr<HardwareFactSource> _source() { return _session.source(); }
    Outcome<SystemFacts> _fallback_system_info();
    Outcome<std::string> _local_boot_time();
    // Video memory from the display adapter class key, 0 when none matches.
    Outcome<std::int64_t> _registry_video_memory(const std::string& adapter_name);

    std::shared_ptr<SystemStats> _stats;
    std::shared_ptr<Registry> _registry;
    std::shared_ptr<HostIdentity> _host;
    std::ostream& _console;
    HardwareFactSession _session;
};

Record to_record(const CpuFacts& cpu);
Record to_record(const MemoryFacts& memory);
Record to_record(const DiskFacts& disk);
Record to_record(const GpuFacts& gpu);
Record to_record(const SystemFacts& system);
Record to_record(const std::vector<std::pair<std::string, InterfaceFacts>>& network);
Record to_record(const HardwareFacts& facts);

// The system name of a Win32_OperatingSystem caption.
std::string system_name_from_caption(const std::string& caption);

}  // namespace quiva
