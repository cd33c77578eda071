/*
 * Reads the processor and memory facts in two layers. The figures from the host identity and the
 * system statistics are required, and the first that fails ends the call with its error. The fact
 * source then adds names, module speeds and types if it opens; without it the required figures are
 * still returned.
 */
#include "engines/hardware/hardware_info.h"

#include "platform/memory_type.h"

namespace quiva {

namespace {

// The SMBIOS code names the module where the system gives it (Windows 10 on,
// and Linux); older systems give only the CIM code.
std::optional<std::string> module_type_name(const MemoryModuleFacts& module) {
    // A code that has no name falls through to the CIM code, where a missing one is looked up as
    // 0.
    if (module.smbios_type)
        if (auto name = smbios_memory_type_name(*module.smbios_type)) return name;
    if (auto code = smbios_code_of_cim_memory_type(module.cim_type.value_or(0))) return smbios_memory_type_name(*code);
    return std::nullopt;
}

}  // namespace

Outcome<CpuFacts> HardwareInfo::cpu_facts() {
    const Outcome<std::string> processor = _host->processor();
    if (!processor) return Failure{processor.error()};
    const Outcome<int> physical = _stats->cpu_count(false);
    if (!physical) return Failure{physical.error()};
    const Outcome<int> logical = _stats->cpu_count(true);
    if (!logical) return Failure{logical.error()};
    // The load sample waits, so it comes after the other required reads, whose failures then
    // return without delay.
    const Outcome<double> load = _stats->cpu_percent(load_sample_seconds);
    if (!load) return Failure{load.error()};
    CpuFacts cpu;
    cpu.processor = *processor;
    cpu.physical_cores = *physical;
    cpu.total_cores = *logical;
    cpu.cpu_percent = *load;
    if (auto freq = _stats->cpu_freq()) {
        cpu.max_frequency = freq->max;
        cpu.current_frequency = freq->current;
    }
    // No source, or an empty listing, leaves name and manufacturer absent. A failed listing sets
    // them to the processor text and "Unknown".
    if (auto source = _source()) {
        const Outcome<std::vector<ProcessorFacts>> processors = source->processors();
        if (!processors) {
            cpu.name = cpu.processor;
            cpu.manufacturer = "Unknown";
        } else if (!processors->empty()) {
            // With several processors listed, the first one names them.
            const ProcessorFacts& first = processors->front();
            cpu.name = first.name.value_or(cpu.processor);
            cpu.manufacturer = first.manufacturer.value_or("Unknown");
        }
    }
    return cpu;
}

Outcome<MemoryFacts> HardwareInfo::memory_facts() {
    const Outcome<VirtualMemory> read_memory = _stats->virtual_memory();
    if (!read_memory) return Failure{read_memory.error()};
    const Outcome<SwapMemory> read_swap = _stats->swap_memory();
    if (!read_swap) return Failure{read_swap.error()};
    const VirtualMemory& vm = *read_memory;
    const SwapMemory& swap = *read_swap;
    MemoryFacts memory;
    memory.total = static_cast<std::int64_t>(vm.total);
    memory.available = static_cast<std::int64_t>(vm.available);
    memory.used = static_cast<std::int64_t>(vm.used);
    memory.percentage = vm.percent;
    memory.swap_total = static_cast<std::int64_t>(swap.total);
    memory.swap_used = static_cast<std::int64_t>(swap.used);
    memory.swap_percentage = swap.percent;
    const auto source = _source();
    if (!source) return memory;
    const Outcome<std::vector<MemoryModuleFacts>> modules = source->memory_modules();
    if (!modules) return memory;  // no module is known
    for (const auto& module : *modules) {
        const std::int64_t module_speed = module.speed.value_or(0);
        // The last module with a known speed decides: 3200 followed by 2666 gives 2666, and a
        // following 0 changes nothing. The type works the same way.
        if (module_speed > 0) memory.speed = module_speed;
        if (auto type = module_type_name(module)) memory.type = *type;
        const std::int64_t capacity = module.capacity.value_or(0);
        // Bytes become GiB: 17179869184 / 1073741824 = 16.0. A module without a capacity gets no
        // entry, though its speed and type have already counted.
        if (capacity != 0) memory.modules.push_back({static_cast<double>(capacity) / 1073741824.0, module_speed});
    }
    return memory;
}

}  // namespace quiva
