#include "platform/pci_names.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C" {
#include <pci/pci.h>
}

namespace quiva {

namespace {

void ignore_message(char*, ...) {}

// Only an allocation failure inside libpci reaches here; it cannot go on.
// GNU's spelling: libpci's callback type carries it, and Clang counts it in the type.
__attribute__((noreturn)) void fatal_message(char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::abort();
}

class LibpciNames : public PciNames {
public:
    LibpciNames() : _access(pci_alloc()) {
        // pci_init would set these callbacks, but it also probes the bus, which a
        // name lookup does not need. A missing or broken pci.ids only means fewer names.
        if (_access) {
            _access->warning = ignore_message;
            _access->debug = ignore_message;
            _access->error = fatal_message;
        }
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
        // The pci.ids file only: never a network lookup, and no udev hwdb, which needs
        // the access set-up that name lookups do not.
        const int flags = kind | PCI_LOOKUP_NO_NUMBERS | PCI_LOOKUP_NO_HWDB;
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
