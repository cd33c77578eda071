#include "engines/hardware/hardware_info.h"

#include <algorithm>

namespace quiva {

HardwareInfo::HardwareInfo(std::shared_ptr<SystemStats> stats, std::shared_ptr<HardwareFactProvider> facts,
                           std::shared_ptr<Registry> registry, std::shared_ptr<HostIdentity> host,
                           std::ostream& console)
    : _stats(std::move(stats)),
      _registry(std::move(registry)),
      _host(std::move(host)),
      _console(console),
      _session(std::move(facts), console) {}

HardwareFacts HardwareInfo::collect() {
    HardwareFacts facts;
    facts.system = system_facts();
    facts.cpu = cpu_facts();
    facts.memory = memory_facts();
    facts.disks = disk_facts();
    facts.gpu = gpu_facts();
    facts.network = network_facts();
    return facts;
}

Record HardwareInfo::get_all_info() { return to_record(collect()); }
Record HardwareInfo::get_cpu_info() { return to_record(cpu_facts()); }
Record HardwareInfo::get_memory_info() { return to_record(memory_facts()); }
Record HardwareInfo::get_system_info() { return to_record(system_facts()); }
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

std::vector<std::pair<std::string, InterfaceFacts>> HardwareInfo::network_facts() {
    std::vector<std::pair<std::string, InterfaceFacts>> interfaces;
    auto entry = [&](const std::string& name) -> InterfaceFacts* {
        auto it = std::find_if(interfaces.begin(), interfaces.end(), [&](const auto& e) { return e.first == name; });
        return it == interfaces.end() ? nullptr : &it->second;
    };
    try {
        for (const auto& [name, addresses] : _stats->net_if_addrs()) {
            for (const auto& address : addresses) {
                // Each entry fills its own field, so the order of the entries does not matter.
                if (address.family != AddressFamily::link && address.family != AddressFamily::ipv4) continue;
                InterfaceFacts* facts = entry(name);
                if (!facts) facts = &interfaces.emplace_back(name, InterfaceFacts{std::nullopt, std::nullopt}).second;
                if (address.family == AddressFamily::link) facts->mac = address.address;
                else facts->ip = address.address;
            }
        }
    } catch (const std::exception&) {
        // What was gathered stays.
    }
    return interfaces;
}

}  // namespace quiva
