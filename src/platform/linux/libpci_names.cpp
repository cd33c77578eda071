#include "platform/pci_names.h"

#include <cstdarg>
#include <mutex>

extern "C" {
#include <pci/pci.h>
}

namespace quiva {

namespace {

void ignore_warning(char*, ...) {}

class LibpciNames : public PciNames {
public:
    LibpciNames() : _access(pci_alloc()) {
        // A missing or broken pci.ids only means fewer names; stay quiet.
        if (_access) _access->warning = ignore_warning;
    }
    ~LibpciNames() override {
        if (_access) pci_cleanup(_access);
    }
    LibpciNames(const LibpciNames&) = delete;
    LibpciNames& operator=(const LibpciNames&) = delete;

    std::optional<std::string> vendor(unsigned vendor_id) override {
        return lookup(PCI_LOOKUP_VENDOR, vendor_id, 0);
    }
    std::optional<std::string> device(unsigned vendor_id, unsigned device_id) override {
        return lookup(PCI_LOOKUP_DEVICE, vendor_id, device_id);
    }

private:
    std::optional<std::string> lookup(int kind, unsigned vendor_id, unsigned device_id) {
        if (!_access) return std::nullopt;
        std::lock_guard lock(_mutex);
        char buffer[512];
        // Local database only: never a network lookup.
        const int flags = kind | PCI_LOOKUP_NO_NUMBERS;
        char* name = kind == PCI_LOOKUP_VENDOR
                         ? pci_lookup_name(_access, buffer, sizeof buffer, flags, vendor_id)
                         : pci_lookup_name(_access, buffer, sizeof buffer, flags, vendor_id, device_id);
        if (!name) return std::nullopt;
        return std::string(name);
    }

    pci_access* _access;
    std::mutex _mutex;
};

}  // namespace

std::shared_ptr<PciNames> default_pci_names() {
    static std::shared_ptr<PciNames> names = std::make_shared<LibpciNames>();
    return names;
}

}  // namespace quiva
