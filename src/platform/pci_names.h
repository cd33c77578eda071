#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quiva {

// Names of PCI vendors and devices from the PCI ID database.
class PciNames {
public:
    virtual ~PciNames() = default;
    virtual std::optional<std::string> vendor(unsigned vendor_id) = 0;
    virtual std::optional<std::string> device(unsigned vendor_id, unsigned device_id) = 0;
};

std::shared_ptr<PciNames> default_pci_names();

}  // namespace quiva
