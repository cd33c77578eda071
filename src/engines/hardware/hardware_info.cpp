/*
 * Builds the whole set of hardware facts and turns typed facts into string-keyed records. The
 * collecting call runs the single readers in a fixed order: a failure of the system, processor or
 * memory reader ends it with that error, while the disk, adapter and network lists may come back
 * empty without failing. The record calls wrap the same readers and give an empty record on
 * failure, so the error text is lost to their callers. The network reader merges the addresses of
 * an interface into one entry.
 */
#include "engines/hardware/hardware_info.h"

#include <algorithm>

namespace quiva {

// The console is held by reference, so the stream must outlive this object. The fact provider goes
// to the session alone, which shares the same stream.
HardwareInfo::HardwareInfo(std::shared_ptr<SystemStats> stats, std::shared_ptr<HardwareFactProvider> facts,
                           std::shared_ptr<Registry> registry, std::shared_ptr<HostIdentity> host,
                           std::ostream& console)
    : _stats(std::move(stats)),
      _registry(std::move(registry)),
      _host(std::move(host)),
      _console(console),
      _session(std::move(facts), console) {}

// With the system texts read first, a failure there returns before the wait for the processor load
// sample.
Outcome<HardwareFacts> HardwareInfo::collect() {
    HardwareFacts facts;
    Outcome<SystemFacts> system = system_facts();
    if (!system) return Failure{system.error()};
    facts.system = *std::move(system);
    Outcome<CpuFacts> cpu = cpu_facts();
    if (!cpu) return Failure{cpu.error()};
    facts.cpu = *std::move(cpu);
    Outcome<MemoryFacts> memory = memory_facts();
    if (!memory) return Failure{memory.error()};
    facts.memory = *std::move(memory);
    facts.disks = disk_facts();
    facts.gpu = gpu_facts();
    facts.network = network_facts();
    return facts;
}

namespace {

template <class Facts>
Record record_of(const Outcome<Facts>& facts) {
    return facts ? to_record(*facts) : Record{};
}

}  // namespace

Record HardwareInfo::get_all_info() { return record_of(collect()); }
Record HardwareInfo::get_cpu_info() { return record_of(cpu_facts()); }
Record HardwareInfo::get_memory_info() { return record_of(memory_facts()); }
Record HardwareInfo::get_system_info() { return record_of(system_facts()); }
Record HardwareInfo::get_network_info() { return to_record(network_facts()); }

RecordList HardwareInfo::get_disk_info() {
    RecordList disks;
    for (const auto& disk : disk_facts()) disks.push_back(to_record(disk));
    return disks;
}

RecordList HardwareInfo::get_gpu_info() {
    RecordList adapters;
    for (const auto& gpu : gpu_facts()) adapters.push_back(to_record(gpu));
    return adapters;
}

// An unreadable address list gives an empty result. An interface with neither a link nor an IPv4
// address gets no entry, and of two IPv4 addresses the later one stays.
std::vector<std::pair<std::string, InterfaceFacts>> HardwareInfo::network_facts() {
    std::vector<std::pair<std::string, InterfaceFacts>> interfaces;
    auto entry = [&](const std::string& name) -> InterfaceFacts* {
        auto it = std::find_if(interfaces.begin(), interfaces.end(), [&](const auto& e) { return e.first == name; });
        return it == interfaces.end() ? nullptr : &it->second;
    };
    const auto all = _stats->net_if_addrs();
    if (!all) return interfaces;
    for (const auto& [name, addresses] : *all) {
        for (const auto& address : addresses) {
            // Each entry fills its own field, so the order of the entries does not matter.
            if (address.family != AddressFamily::link && address.family != AddressFamily::ipv4) continue;
            InterfaceFacts* facts = entry(name);
            // The pointer is used at once and looked up again for the next address, because a
            // growing vector moves its elements.
            if (!facts) facts = &interfaces.emplace_back(name, InterfaceFacts{std::nullopt, std::nullopt}).second;
            if (address.family == AddressFamily::link) facts->mac = address.address;
            else facts->ip = address.address;
        }
    }
    return interfaces;
}

}  // namespace quiva
