/*
 * Builds a display name, a vendor and a boot framebuffer flag from the small text files and links
 * in a device's sysfs folder. Driver, compatible string and modalias each come from their own file
 * or link first, with the matching uevent field as fallback. The name then takes the first source
 * that is not empty: USB strings, compatible string, platform name, driver, folder name.
 */
#include "platform/linux/display_device_names.h"

#include "platform/linux/sysfs_text.h"
#include "platform/path_rules.h"

#include <map>

namespace quiva {

namespace {

std::map<std::string, std::string> uevent_of(const std::string& device_dir) {
    std::map<std::string, std::string> fields;
    auto text = sysfs::read_text(device_dir + "/uevent");
    if (!text) return fields;
    for (const auto& line : sysfs::split_lines(*text)) {
        std::string key, value;
        if (sysfs::split_key_value(line, '=', key, value)) fields[key] = value;
    }
    return fields;
}

struct UsbNames {
    std::string maker;
    std::string product;
};

// The nearest USB device above the folder, which names a dock or adapter.
UsbNames usb_names(const std::string& device_dir) {
    // Links are resolved first, so that each step to the parent path climbs the real device
    // hierarchy.
    std::string dir = sysfs::real_path(device_dir);
    // Tries eight folders at most, the device's own included.
    for (int depth = 0; !dir.empty() && dir != "/" && depth < 8; ++depth) {
        // A USB device has idVendor while its interfaces do not, so the climb passes over
        // interface folders.
        if (sysfs::read_line(dir + "/idVendor"))
            return {sysfs::trim(sysfs::read_line(dir + "/manufacturer").value_or("")),
                    sysfs::trim(sysfs::read_line(dir + "/product").value_or(""))};
        dir = parent_path(dir, linux_path_rules()).value_or("");
    }
    return {};
}

bool is_boot_framebuffer_name(const std::string& name) {
    for (const char* known : {"simple-framebuffer", "simpledrm", "efi-framebuffer", "efidrm", "vesa-framebuffer",
                              "vesadrm", "of-display", "ofdrm"})
        if (name == known) return true;
    return false;
}

}  // namespace

DisplayDeviceName describe_display_device(const std::string& device_dir) {
    auto uevent = uevent_of(device_dir);
    std::string driver = sysfs::base_name(sysfs::real_path(device_dir + "/driver"));
    if (driver.empty() && uevent.count("DRIVER")) driver = uevent["DRIVER"];

    // The most specific device-tree compatible string comes first.
    std::string compatible;
    // The property is a list of strings separated by NUL; c_str() ends at the first NUL, which
    // keeps the first string only.
    if (auto text = sysfs::read_text(device_dir + "/of_node/compatible")) compatible = text->c_str();
    if (compatible.empty() && uevent.count("OF_COMPATIBLE_0")) compatible = uevent["OF_COMPATIBLE_0"];

    std::string modalias = sysfs::read_line(device_dir + "/modalias").value_or("");
    if (modalias.empty() && uevent.count("MODALIAS")) modalias = uevent["MODALIAS"];
    std::string platform_name;
    // 9 is the length of "platform:", so "platform:simple-framebuffer" leaves
    // "simple-framebuffer".
    if (modalias.rfind("platform:", 0) == 0) platform_name = modalias.substr(9);

    DisplayDeviceName result;
    // One match is enough, so a framebuffer is still recognised by its platform name or compatible
    // string when no driver name is found.
    result.boot_framebuffer = is_boot_framebuffer_name(driver) || is_boot_framebuffer_name(platform_name) ||
                              is_boot_framebuffer_name(compatible);

    const UsbNames usb = usb_names(device_dir);
    std::string description = usb.product;
    // "DisplayLink DisplayLink …" would say the maker twice.
    if (!usb.maker.empty() && usb.product.rfind(usb.maker, 0) != 0)
        description = usb.product.empty() ? usb.maker : usb.maker + " " + usb.product;
    result.vendor = usb.maker;
    if (description.empty() && !compatible.empty()) {
        description = compatible;
        // "rockchip,rk3568-mali" gives "rockchip". Without a comma the whole string comes back,
        // which is no vendor prefix and is cleared next.
        result.vendor = compatible.substr(0, compatible.find(','));
        if (result.vendor == compatible) result.vendor.clear();
    }
    if (description.empty()) description = platform_name;
    if (description.empty()) description = driver;
    if (description.empty()) description = sysfs::base_name(sysfs::real_path(device_dir));

    result.name = description;
    // Skipped when the description already contains the driver, as it does when the driver itself
    // became the description.
    if (!driver.empty() && description.find(driver) == std::string::npos) result.name += " (" + driver + ")";
    return result;
}

}  // namespace quiva
