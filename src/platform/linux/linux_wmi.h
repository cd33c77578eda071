#pragma once

#include "platform/pci_names.h"
#include "platform/wmi.h"

#include <string>

namespace quiva {

// The Win32_ classes the engines read, built from /proc, /sys, SMBIOS, the PCI ID
// database, os-release and the kernel's identification texts below `root`.
// A property the machine does not report is null, never guessed.
class LinuxWmiConnection : public WmiConnection {
public:
    explicit LinuxWmiConnection(std::string root = "/", std::shared_ptr<PciNames> names = default_pci_names());
    // Throws for a class this provider does not build.
    std::vector<WmiObject> query(const std::string& class_name) override;

    std::vector<WmiObject> processors();
    std::vector<WmiObject> physical_memory();
    std::vector<WmiObject> disk_drives();
    std::vector<WmiObject> video_controllers();
    std::vector<WmiObject> operating_systems();

private:
    std::string file(const std::string& absolute) const;
    std::string _root;
    std::shared_ptr<PciNames> _names;
};

class LinuxWmiConnector : public WmiConnector {
public:
    explicit LinuxWmiConnector(std::string root = "/") : _root(std::move(root)) {}
    std::shared_ptr<WmiConnection> connect() override;

private:
    std::string _root;
};

// "AMD", "NVIDIA", "Intel": the short form of a PCI ID database vendor name.
std::string short_vendor_name(const std::string& vendor);
// The marketing name in brackets of a PCI ID database device name, else the name.
std::string marketing_device_name(const std::string& device);

}  // namespace quiva
