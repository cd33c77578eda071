#pragma once

// The recorded machine trees of tests/fixtures/hardware read through the Linux
// hardware fact source, with the PCI names they need from a table.
#include "platform/linux/linux_hardware_facts.h"
#include "platform/pci_names.h"

#include <memory>
#include <optional>
#include <string>

namespace quiva::testing_fakes {

// The PCI names these trees need, as the PCI ID database spells them.
struct TableNames : PciNames {
    std::optional<std::string> vendor(unsigned v) override {
        if (v == 0x1002) return "Advanced Micro Devices, Inc. [AMD/ATI]";
        if (v == 0x1af4) return "Red Hat, Inc.";
        if (v == 0x8086) return "Intel Corporation";
        return std::nullopt;
    }
    std::optional<std::string> device(unsigned v, unsigned d) override {
        if (v == 0x1002 && d == 0x73df) return "Navi 22 [Radeon RX 6700/6700 XT/6750 XT / 6800M/6850M XT]";
        if (v == 0x1af4 && d == 0x1042) return "Virtio 1.0 block device";
        if (v == 0x8086 && d == 0x7d55) return "Meteor Lake-P [Intel Arc Graphics]";
        return std::nullopt;
    }
};

struct FixtureProvider : HardwareFactProvider {
    std::string root;
    std::shared_ptr<PciNames> names;
    explicit FixtureProvider(std::string r, std::shared_ptr<PciNames> n = std::make_shared<TableNames>())
        : root(std::move(r)), names(std::move(n)) {}
    Outcome<std::shared_ptr<HardwareFactSource>> open() override {
        return std::shared_ptr<HardwareFactSource>(std::make_shared<LinuxHardwareFacts>(root, names));
    }
};

inline std::string fixture_machine(const std::string& name) {
    return std::string(QUIVA_FIXTURES_DIR) + "/hardware/" + name;
}

}  // namespace quiva::testing_fakes
