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

    // One per processor package; fails when /proc/cpuinfo cannot be read.
    Outcome<std::vector<ProcessorFacts>> processors() override;
    Outcome<std::vector<MemoryModuleFacts>> memory_modules() override;
    Outcome<std::vector<DiskDriveFacts>> disk_drives() override;
    Outcome<std::vector<GraphicsAdapterFacts>> graphics_adapters() override;
    Outcome<std::vector<OperatingSystemFacts>> operating_systems() override;

private:
    std::string file(const std::string& absolute) const;
    std::string _root;
    std::shared_ptr<PciNames> _names;
};

class LinuxHardwareFactProvider : public HardwareFactProvider {
public:
    explicit LinuxHardwareFactProvider(std::string root = "/") : _root(std::move(root)) {}
    Outcome<std::shared_ptr<HardwareFactSource>> open() override;

private:
    std::string _root;
};

// "AMD", "NVIDIA", "Intel": the short form of a PCI ID database vendor name.
std::string short_vendor_name(const std::string& vendor);
// The marketing name in brackets of a PCI ID database device name, else the name.
std::string marketing_device_name(const std::string& device);

}  // namespace quiva
