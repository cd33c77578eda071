#include "engines/hardware/hardware_info.h"

#include "platform/memory_type.h"

namespace quiva {

namespace {

// The SMBIOS code names the module where WMI gives it (Windows 10 on, and the
// Linux backend); older systems give only the CIM code.
std::optional<std::string> module_type_name(const WmiObject& module) {
    if (auto code = wmi_integer(module, "SMBIOSMemoryType"))
        if (auto name = smbios_memory_type_name(static_cast<int>(*code))) return name;
    if (auto code = smbios_code_of_cim_memory_type(static_cast<int>(wmi_integer(module, "MemoryType").value_or(0))))
        return smbios_memory_type_name(*code);
    return std::nullopt;
}

}  // namespace

CpuFacts HardwareInfo::cpu_facts() {
    CpuFacts cpu;
    cpu.processor = _host->processor();
    cpu.physical_cores = _stats->cpu_count(false);
    cpu.total_cores = _stats->cpu_count(true);
    cpu.cpu_percent = _stats->cpu_percent(load_sample_seconds);
    try {
        if (auto freq = _stats->cpu_freq()) {
            cpu.max_frequency = freq->max;
            cpu.current_frequency = freq->current;
        }
    } catch (const std::exception&) {
    }
    if (auto wmi = _wmi()) {
        try {
            auto processors = wmi->query("Win32_Processor");
            if (!processors.empty()) {
                const WmiObject& first = processors.front();
                cpu.name = wmi_text(first, "Name").value_or(cpu.processor);
                cpu.manufacturer = wmi_text(first, "Manufacturer").value_or("Unknown");
            }
        } catch (const std::exception&) {
            cpu.name = cpu.processor;
            cpu.manufacturer = "Unknown";
        }
    }
    return cpu;
}

MemoryFacts HardwareInfo::memory_facts() {
    const VirtualMemory vm = _stats->virtual_memory();
    const SwapMemory swap = _stats->swap_memory();
    MemoryFacts memory;
    memory.total = static_cast<std::int64_t>(vm.total);
    memory.available = static_cast<std::int64_t>(vm.available);
    memory.used = static_cast<std::int64_t>(vm.used);
    memory.percentage = vm.percent;
    memory.swap_total = static_cast<std::int64_t>(swap.total);
    memory.swap_used = static_cast<std::int64_t>(swap.used);
    memory.swap_percentage = swap.percent;
    if (auto wmi = _wmi()) {
        try {
            for (const auto& module : wmi->query("Win32_PhysicalMemory")) {
                const std::int64_t module_speed = wmi_integer(module, "Speed").value_or(0);
                if (module_speed > 0) memory.speed = module_speed;
                if (auto type = module_type_name(module)) memory.type = *type;
                const std::int64_t capacity = wmi_integer(module, "Capacity").value_or(0);
                if (capacity != 0)
                    memory.modules.push_back({static_cast<double>(capacity) / 1073741824.0, module_speed});
            }
        } catch (const std::exception&) {
            // The walk ends; modules read before the failure stay.
        }
    }
    return memory;
}

}  // namespace quiva
