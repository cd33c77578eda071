/*
 * Groups the logical processors of /proc/cpuinfo by physical package and reports one record for
 * each. Names and clocks come from a package's first processor, while core and thread counts use
 * all of its blocks. Packages point into the parsed blocks, which must stay alive and unchanged
 * until the result is built.
 */
#include "platform/linux/linux_host_identity.h"
#include "platform/linux/linux_hardware_facts.h"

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

// An empty value counts as absent, so callers need only test the pointer, which points into the
// block.
const std::string* field(const CpuinfoBlock& block, const char* key) {
    auto it = block.find(key);
    return it == block.end() || it->second.empty() ? nullptr : &it->second;
}

}  // namespace

Outcome<std::vector<ProcessorFacts>> LinuxHardwareFacts::processors() {
    auto text = sysfs::read_text(file("/proc/cpuinfo"));
    if (!text) return Failure{"cannot read /proc/cpuinfo"};
    auto blocks = parse_cpuinfo(*text);

    // One instance per processor package, as Windows lists sockets.
    std::vector<Package> packages;
    for (const auto& block : blocks) {
        // Blocks without a processor number describe no logical processor and would inflate the
        // thread count.
        if (!block.count("processor")) continue;
        const std::string* id = field(block, "physical id");
        // Where the kernel gives no physical id, the shared empty key puts all such processors in
        // one package.
        std::string key = id ? *id : "";
        Package* package = nullptr;
        for (auto& p : packages)
            if (p.id == key) package = &p;
        if (!package) package = &packages.emplace_back(Package{key, {}});
        package->cpus.push_back(&block);
    }

    const std::string machine = LinuxHostIdentity(_root).machine().value_or("");

    std::vector<ProcessorFacts> result;
    for (const auto& package : packages) {
        // A package is created only when a processor is about to join it, so front() always has an
        // element.
        const CpuinfoBlock& first = *package.cpus.front();
        ProcessorFacts cpu;
        if (auto name = field(first, "model name")) cpu.name = *name;
        if (auto vendor = field(first, "vendor_id")) cpu.manufacturer = *vendor;

        // Threads of one core share its core id: eight blocks with four distinct ids give 4 cores
        // and 8 logical processors. With no ids, cores stays unset.
        std::set<std::string> cores;
        for (const auto* block : package.cpus)
            if (auto core = field(*block, "core id")) cores.insert(*core);
        if (!cores.empty()) cpu.cores = static_cast<std::int64_t>(cores.size());
        cpu.logical_processors = static_cast<std::int64_t>(package.cpus.size());

        // The clock range of the package's first processor, when cpufreq gives one.
        if (const std::string* number = field(first, "processor")) {
            const std::string freq = file("/sys/devices/system/cpu/cpu" + *number + "/cpufreq/");
            auto max_khz = sysfs::read_integer(freq + "cpuinfo_max_freq");
            if (!max_khz) max_khz = sysfs::read_integer(freq + "scaling_max_freq");
            // cpufreq counts in kHz, so 3600000 gives 3600 MHz; a remainder is cut off.
            if (max_khz) cpu.max_clock_mhz = *max_khz / 1000;
        }
        if (auto text_mhz = field(first, "cpu MHz")) {
            try {
                // Rounding turns "2899.998" into 2900. Text that stod rejects leaves the clock
                // unset without losing the record.
                cpu.current_clock_mhz = static_cast<std::int64_t>(std::lround(std::stod(*text_mhz)));
            } catch (const std::exception&) {
            }
        }

        // The identifier is made from the whole text, so every package gets the same description,
        // cut at the first comma.
        std::string id = processor_identifier(*text, machine);
        auto comma = id.find(',');
        if (!id.empty()) cpu.description = comma == std::string::npos ? id : id.substr(0, comma);
        result.push_back(std::move(cpu));
    }
    return result;
}

}  // namespace quiva
