#pragma once

#include "platform/hardware_fact_source.h"
#include "platform/pci_names.h"

#include <string>

namespace quiva {

// The hardware listings read from /proc, /sys, SMBIOS, the PCI ID database,
// os-release and the kernel's identification texts below `root`.
class LinuxHardwareFacts : public HardwareFactSource {
public:
    explicit LinuxHardwareFacts(std::string root = "/", std::shared_ptr<PciNames> names = default_pci_names());

    // One per processor package; throws when /proc/cpuinfo cannot be read.
    std::vector<ProcessorFacts> processors() override;
    std::vector<MemoryModuleFacts> memory_modules() override;
    std::vector<DiskDriveFacts> disk_drives() override;
    std::vector<GraphicsAdapterFacts> graphics_adapters() override;
    std::vector<OperatingSystemFacts> operating_systems() override;

private:
    std::string file(const std::string& absolute) const;
    std::string _root;
    std::shared_ptr<PciNames> _names;
};

class LinuxHardwareFactProvider : public HardwareFactProvider {
public:
    explicit LinuxHardwareFactProvider(std::string root = "/") : _root(std::move(root)) {}
    std::shared_ptr<HardwareFactSource> open() override;

private:
    std::string _root;
};

// "AMD", "NVIDIA", "Intel": the short form of a PCI ID database vendor name.
std::string short_vendor_name(const std::string& vendor);
// The marketing name in brackets of a PCI ID database device name, else the name.
std::string marketing_device_name(const std::string& device);

}  // namespace quiva
