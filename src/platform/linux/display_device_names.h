#pragma once

#include <string>

namespace quiva {

// What a display device without PCI ids says about itself: a boot framebuffer, a USB
// dock (DisplayLink), a SoC GPU from the device tree, a virtual card.
struct DisplayDeviceName {
    std::string name;    // such as "rockchip,rk3568-mali (panfrost)"; empty when nothing names it
    std::string vendor;  // USB manufacturer or device-tree vendor prefix; may be empty
    bool boot_framebuffer = false;  // the firmware's framebuffer, kept only until a real driver loads
};

// Reads the device folder's driver link, uevent, modalias, device-tree compatible
// and the USB device above it.
DisplayDeviceName describe_display_device(const std::string& device_dir);

}  // namespace quiva
