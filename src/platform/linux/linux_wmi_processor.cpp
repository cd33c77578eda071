/*
 * Turns the text of /proc/cpuinfo into one instance per processor package. Blocks are first
 * grouped by physical id; each group then gives the core and thread counts, while its first block
 * gives the name, vendor and clocks. Unreadable cpuinfo text fails the query, whereas a value
 * missing from it becomes null.
 */
#include "platform/linux/linux_host_identity.h"
#include "platform/linux/linux_wmi.h"

#include "platform/linux/cpuinfo.h"
#include "platform/linux/sysfs_text.h"

#include <cmath>
#include <set>
#include <stdexcept>

namespace quiva {

namespace {

struct Package {
    std::string id;
    std::vector<const CpuinfoBlock*> cpus;
};

// Treats an empty value like a missing key, so callers test one null pointer. The pointer reaches
// into the block and must not outlive it.
const std::string* field(const CpuinfoBlock& block, const char* key) {
    auto it = block.find(key);
    return it == block.end() || it->second.empty() ? nullptr : &it->second;
}

}  // namespace

std::vector<WmiObject> LinuxWmiConnection::processors() {
    auto text = sysfs::read_text(file("/proc/cpuinfo"));
    if (!text) throw std::runtime_error("cannot read /proc/cpuinfo");
    auto blocks = parse_cpuinfo(*text);

    // One instance per processor package, as Windows lists sockets.
    std::vector<Package> packages;
    // Packages keep pointers to these elements, so the loop must bind by reference and the vector
    // must stay unchanged until the result is built.
    for (const auto& block : blocks) {
        if (!block.count("processor")) continue;
        const std::string* id = field(block, "physical id");
        // Blocks without a physical id share the empty key and so form one package.
        std::string key = id ? *id : "";
        Package* package = nullptr;
        for (auto& p : packages)
            if (p.id == key) package = &p;
        if (!package) package = &packages.emplace_back(Package{key, {}});
        package->cpus.push_back(&block);
    }

    std::string machine;
    try {
        machine = LinuxHostIdentity(_root).machine();
    } catch (const std::exception&) {
    }

    std::vector<WmiObject> result;
    for (const auto& package : packages) {
        const CpuinfoBlock& first = *package.cpus.front();
        WmiObject cpu;
        if (auto name = field(first, "model name")) cpu.set("Name", *name); else cpu.set_null("Name");
        if (auto vendor = field(first, "vendor_id")) cpu.set("Manufacturer", *vendor); else cpu.set_null("Manufacturer");

        // Threads of one core repeat its id, so a set counts cores: ids 0, 0, 1, 1 give 2 cores
        // and 4 logical processors.
        std::set<std::string> cores;
        for (const auto* block : package.cpus)
            if (auto core = field(*block, "core id")) cores.insert(*core);
        if (!cores.empty()) cpu.set("NumberOfCores", static_cast<std::int64_t>(cores.size()));
        else cpu.set_null("NumberOfCores");
        cpu.set("NumberOfLogicalProcessors", static_cast<std::int64_t>(package.cpus.size()));

        // The clock range of the package's first processor, when cpufreq gives one.
        const std::string* number = field(first, "processor");
        std::optional<std::int64_t> max_khz;
        if (number) {
            const std::string freq = file("/sys/devices/system/cpu/cpu" + *number + "/cpufreq/");
            max_khz = sysfs::read_integer(freq + "cpuinfo_max_freq");
            if (!max_khz) max_khz = sysfs::read_integer(freq + "scaling_max_freq");
        }
        // cpufreq reports kHz and the property is in MHz: 3600000 becomes 3600.
        if (max_khz) cpu.set("MaxClockSpeed", static_cast<std::int64_t>(*max_khz / 1000)); else cpu.set_null("MaxClockSpeed");
        std::optional<double> mhz;
        if (auto text_mhz = field(first, "cpu MHz")) {
            try {
                mhz = std::stod(*text_mhz);
            } catch (const std::exception&) {
            }
        }
        if (mhz) cpu.set("CurrentClockSpeed", static_cast<std::int64_t>(std::lround(*mhz)));
        else cpu.set_null("CurrentClockSpeed");

        // The identifier comes from the whole text, not from this package's blocks. Only the part
        // before its first comma is kept.
        std::string id = processor_identifier(*text, machine);
        auto comma = id.find(',');
        if (!id.empty()) cpu.set("Description", comma == std::string::npos ? id : id.substr(0, comma));
        else cpu.set_null("Description");
        result.push_back(std::move(cpu));
    }
    return result;
}

}  // namespace quiva
