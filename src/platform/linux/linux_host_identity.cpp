/*
 * Builds the texts that identify the host: processor, machine, host name and kernel names. The
 * kernel names come from one-line files below _root. Machine and host name ask uname first, but
 * only when _root is exactly "/", so another root yields the values of its own tree. The processor
 * text combines cpuinfo with the machine name and falls back to the machine name alone.
 */
#include "platform/linux/linux_host_identity.h"

#include "platform/linux/block_devices.h"
#include "platform/linux/cpuinfo.h"
#include "platform/linux/sysfs_text.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <sys/utsname.h>

namespace quiva {

namespace {

std::string field_of(const CpuinfoBlock& block, const char* key) {
    auto it = block.find(key);
    return it == block.end() ? std::string() : it->second;
}

// Base 0 lets stoul read the "0x" prefix, so "0x41" becomes 65 and finds its name. A code that is
// unlisted or not a number ends up as "Implementer " plus the raw text.
std::string arm_implementer(const std::string& code) {
    static const std::map<unsigned long, std::string> names = {
        {0x41, "ARM Limited"}, {0x42, "Broadcom Corporation"}, {0x43, "Cavium Inc."},
        {0x48, "HiSilicon Technologies Co., Ltd."}, {0x4e, "NVIDIA Corporation"},
        {0x51, "Qualcomm Technologies Inc"}, {0x61, "Apple Inc."},
        {0x6d, "Microsoft Corporation"}, {0xc0, "Ampere Computing"}};
    try {
        auto it = names.find(std::stoul(code, nullptr, 0));
        if (it != names.end()) return it->second;
    } catch (const std::exception&) {
    }
    return "Implementer " + code;
}

}  // namespace

std::string processor_identifier(const std::string& cpuinfo, const std::string& machine) {
    auto blocks = parse_cpuinfo(cpuinfo);
    // The first block with a complete x86 or ARM field set decides; blocks lacking both sets are
    // passed over.
    for (const auto& block : blocks) {
        const std::string vendor = field_of(block, "vendor_id");
        const std::string family = field_of(block, "cpu family");
        const std::string model = field_of(block, "model");
        const std::string stepping = field_of(block, "stepping");
        if (!vendor.empty() && !family.empty() && !model.empty() && !stepping.empty()) {
            std::string arch = "x86";
            if (machine == "x86_64") arch = vendor == "GenuineIntel" ? "Intel64" : "AMD64";
            // On x86_64, GenuineIntel with family 6, model 158 and stepping 10 gives "Intel64
            // Family 6 Model 158 Stepping 10, GenuineIntel".
            return arch + " Family " + family + " Model " + model + " Stepping " + stepping + ", " + vendor;
        }
        const std::string implementer = field_of(block, "CPU implementer");
        const std::string part = field_of(block, "CPU part");
        if (!implementer.empty() && !part.empty()) {
            const std::string architecture = field_of(block, "CPU architecture");
            // The part is rewritten as upper-case hex without prefix, so "0xd08" becomes "D08". If
            // stoul throws, snprintf has not run and "0" stays.
            char model_hex[16] = "0";
            try {
                std::snprintf(model_hex, sizeof model_hex, "%lX", std::stoul(part, nullptr, 0));
            } catch (const std::exception&) {
            }
            std::string bits = machine == "aarch64" ? " (64-bit)" : "";
            return "ARMv" + architecture + bits + " Family " + architecture + " Model " + model_hex +
                   " Revision " + field_of(block, "CPU revision") + ", " + arm_implementer(implementer);
        }
    }
    return {};
}

Outcome<std::string> LinuxHostIdentity::kernel_text(const char* name) {
    auto text = sysfs::read_line(below_root(_root, std::string("/proc/sys/kernel/") + name));
    // An empty line counts as a failure, so a successful result holds text.
    if (text && !text->empty()) return *text;
    return Failure{std::string("cannot read the kernel's ") + name};
}

Outcome<std::string> LinuxHostIdentity::processor() {
    auto text = sysfs::read_text(below_root(_root, "/proc/cpuinfo"));
    // Asked once and used twice: as input for the identifier and, success or failure, as the
    // result when none can be built.
    Outcome<std::string> arch = machine();
    if (text && arch) {
        auto id = processor_identifier(*text, *arch);
        if (!id.empty()) return id;
    }
    return arch;
}

Outcome<std::string> LinuxHostIdentity::machine() {
    if (_root == "/") {
        utsname names{};
        if (uname(&names) == 0) return std::string(names.machine);
    }
    return kernel_text("arch");
}

Outcome<std::string> LinuxHostIdentity::hostname() {
    if (_root == "/") {
        utsname names{};
        if (uname(&names) == 0) return std::string(names.nodename);
    }
    return kernel_text("hostname");
}

Outcome<std::string> LinuxHostIdentity::system() { return kernel_text("ostype"); }
Outcome<std::string> LinuxHostIdentity::release() { return kernel_text("osrelease"); }
Outcome<std::string> LinuxHostIdentity::version() { return kernel_text("version"); }

std::shared_ptr<HostIdentity> default_host_identity() { return std::make_shared<LinuxHostIdentity>(); }

}  // namespace quiva
