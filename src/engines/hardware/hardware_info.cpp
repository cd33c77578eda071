#include "engines/hardware/hardware_info.h"

namespace quiva {

HardwareInfo::HardwareInfo(std::shared_ptr<SystemStats> stats, std::shared_ptr<WmiConnector> wmi,
                           std::shared_ptr<Registry> registry, std::shared_ptr<HostIdentity> host,
                           std::ostream& console)
    : _stats(std::move(stats)),
      _registry(std::move(registry)),
      _host(std::move(host)),
      _console(console),
      _session(std::move(wmi), console) {}

Record HardwareInfo::get_all_info() {
    Record info;
    info.set("system", get_system_info());
    info.set("cpu", get_cpu_info());
    info.set("memory", get_memory_info());
    info.set("disks", get_disk_info());
    info.set("gpu", get_gpu_info());
    info.set("network", get_network_info());
    return info;
}

Record HardwareInfo::get_network_info() {
    Record interfaces;
    try {
        for (const auto& [name, addresses] : _stats->net_if_addrs()) {
            for (const auto& address : addresses) {
                // Each entry fills its own field, so the order of the entries does not matter.
                const char* field = address.family == AddressFamily::link   ? "mac"
                                    : address.family == AddressFamily::ipv4 ? "ip"
                                                                            : nullptr;
                if (!field) continue;
                const Record* existing = interfaces.record(name);
                Record entry = existing ? *existing : Record{{"mac", nullptr}, {"ip", nullptr}};
                entry.set(field, address.address);
                interfaces.set(name, std::move(entry));
            }
        }
    } catch (const std::exception&) {
        // What was gathered stays.
    }
    return interfaces;
}

}  // namespace quiva
