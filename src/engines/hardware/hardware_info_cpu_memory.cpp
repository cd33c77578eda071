#include "engines/hardware/hardware_info.h"

#include "platform/memory_type.h"

namespace quiva {

namespace {

// The SMBIOS code names the module where the system gives it (Windows 10 on,
// and Linux); older systems give only the CIM code.
std::optional<std::string> module_type_name(const MemoryModuleFacts& module) {
    if (module.smbios_type)
        if (auto name = smbios_memory_type_name(*module.smbios_type)) return name;
    if (auto code = smbios_code_of_cim_memory_type(module.cim_type.value_or(0))) return smbios_memory_type_name(*code);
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
    if (auto source = _source()) {
        try {
            auto processors = source->processors();
            if (!processors.empty()) {
                const ProcessorFacts& first = processors.front();
                cpu.name = first.name.value_or(cpu.processor);
                cpu.manufacturer = first.manufacturer.value_or("Unknown");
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
    if (auto source = _source()) {
        try {
            for (const auto& module : source->memory_modules()) {
                const std::int64_t module_speed = module.speed.value_or(0);
                if (module_speed > 0) memory.speed = module_speed;
                if (auto type = module_type_name(module)) memory.type = *type;
                const std::int64_t capacity = module.capacity.value_or(0);
                if (capacity != 0)
                    memory.modules.push_back({static_cast<double>(capacity) / 1073741824.0, module_speed});
            }
        } catch (const std::exception&) {
            // No modules are known.
        }
    }
    return memory;
}

}  // namespace quiva
