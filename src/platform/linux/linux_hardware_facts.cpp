/*
 * Holds the construction and path mapping that the hardware listings share: every absolute system
 * path goes through file(), which places it below the chosen root.
 */
#include "platform/linux/linux_hardware_facts.h"

#include "platform/linux/block_devices.h"

namespace quiva {

LinuxHardwareFacts::LinuxHardwareFacts(std::string root, std::shared_ptr<PciNames> names)
    : _root(std::move(root)), _names(std::move(names)) {}

std::string LinuxHardwareFacts::file(const std::string& absolute) const { return below_root(_root, absolute); }

Outcome<std::shared_ptr<HardwareFactSource>> LinuxHardwareFactProvider::open() {
    // Only the root is passed on, so names come from default_pci_names().
    return std::shared_ptr<HardwareFactSource>(std::make_shared<LinuxHardwareFacts>(_root));
}

std::shared_ptr<HardwareFactProvider> default_hardware_fact_provider() {
    return std::make_shared<LinuxHardwareFactProvider>();
}

}  // namespace quiva
