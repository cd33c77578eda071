#include "engines/hardware/hardware_info.h"

#include "platform/local_time.h"

#include <ctime>
#include <stdexcept>

namespace quiva {

namespace {

const char* const windows_current_version_key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

}  // namespace

std::string system_name_from_caption(const std::string& caption) {
    for (const char* name : {"Windows 11", "Windows 10", "Windows 8.1", "Windows 8", "Windows 7"})
        if (caption.find(name) != std::string::npos) return name;
    std::string system = caption;
    const std::string vendor = "Microsoft ";
    for (auto at = system.find(vendor); at != std::string::npos; at = system.find(vendor, at))
        system.erase(at, vendor.size());
    return system;
}

std::string HardwareInfo::_local_boot_time() {
    const std::time_t boot = static_cast<std::time_t>(_stats->boot_time());
    std::tm local{};
    if (!to_local_time(boot, local)) throw std::runtime_error("boot time out of range");
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

SystemFacts HardwareInfo::_fallback_system_info() {
    return SystemFacts{_host->system(),   _host->release(),  _host->version(),    _host->machine(),
                       _host->processor(), _host->hostname(), _local_boot_time(), ""};
}

SystemFacts HardwareInfo::system_facts() {
    auto source = _source();
    if (!source) return _fallback_system_info();
    try {
        auto systems = source->operating_systems();
        if (systems.empty()) throw std::runtime_error("no operating system instance");
        const OperatingSystemFacts& os = systems.front();
        const auto& caption = os.caption;
        const auto& version = os.version;
        const auto& build = os.build_number;
        if (!caption || !version || !build) throw std::runtime_error("incomplete operating system instance");

        std::string display;
        if (_registry) {
            if (auto key = _registry->open(RegistryHive::local_machine, windows_current_version_key))
                display = key->read_text("DisplayVersion").value_or("");
        }
        const std::string bits = sizeof(void*) > 4 ? "64-bit" : "32-bit";
        return SystemFacts{system_name_from_caption(*caption),
                           display.empty() ? *build : *build + " (" + display + ")",
                           *version,
                           _host->machine() + " (" + bits + ")",
                           _host->processor(),
                           _host->hostname(),
                           _local_boot_time(),
                           os.edition.value_or("")};
    } catch (const std::exception&) {
        return _fallback_system_info();
    }
}

}  // namespace quiva
