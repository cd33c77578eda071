#include "engines/hardware/hardware_info.h"

#include <map>

namespace quiva {

namespace {

const std::map<std::int64_t, std::string>& memory_type_names() {
    static const std::map<std::int64_t, std::string> names = {
        {20, "DDR"}, {21, "DDR2"}, {22, "DDR2 FB-DIMM"}, {24, "DDR3"}, {26, "DDR4"}, {34, "DDR5"}};
    return names;
}

}  // namespace

Record HardwareInfo::get_cpu_info() {
    const std::string processor = _host->processor();
    const int physical = _stats->cpu_count(false);
    const int logical = _stats->cpu_count(true);
    const double load = _stats->cpu_percent(load_sample_seconds);
    double max_frequency = 0.0;
    double current_frequency = 0.0;
    try {
        if (auto freq = _stats->cpu_freq()) {
            max_frequency = freq->max;
            current_frequency = freq->current;
        }
    } catch (const std::exception&) {
    }

    Record cpu{{"processor", processor},
               {"physical_cores", physical},
               {"total_cores", logical},
               {"max_frequency", max_frequency},
               {"current_frequency", current_frequency},
               {"cpu_percent", load}};
    if (auto wmi = _wmi()) {
        try {
            auto processors = wmi->query("Win32_Processor");
            if (!processors.empty()) {
                const WmiObject& first = processors.front();
                cpu.set("name", wmi_text(first, "Name").value_or(processor));
                cpu.set("manufacturer", wmi_text(first, "Manufacturer").value_or("Unknown"));
            }
        } catch (const std::exception&) {
            cpu.set("name", processor);
            cpu.set("manufacturer", "Unknown");
        }
    }
    return cpu;
}

Record HardwareInfo::get_memory_info() {
    const VirtualMemory vm = _stats->virtual_memory();
    const SwapMemory swap = _stats->swap_memory();
    std::int64_t speed = 0;
    std::string type = "Unknown";
    RecordList slots;
    if (auto wmi = _wmi()) {
        try {
            for (const auto& module : wmi->query("Win32_PhysicalMemory")) {
                const std::int64_t module_speed = wmi_integer(module, "Speed").value_or(0);
                if (module_speed > 0) speed = module_speed;
                auto name = memory_type_names().find(wmi_integer(module, "MemoryType").value_or(0));
                if (name != memory_type_names().end()) type = name->second;
                const std::int64_t capacity = wmi_integer(module, "Capacity").value_or(0);
                if (capacity != 0)
                    slots.push_back(Record{{"capacity", static_cast<double>(capacity) / 1073741824.0},
                                           {"speed", module_speed}});
            }
        } catch (const std::exception&) {
            // The walk ends; modules read before the failure stay.
        }
    }
    return Record{{"total", vm.total},
                  {"available", vm.available},
                  {"used", vm.used},
                  {"percentage", vm.percent},
                  {"swap_total", swap.total},
                  {"swap_used", swap.used},
                  {"swap_percentage", swap.percent},
                  {"speed", speed},
                  {"type", type},
                  {"slots", slots}};
}

}  // namespace quiva
