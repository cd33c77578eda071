/*
 * Lists display adapters and describes each from sysfs, PCI names and its connectors. Adapters are
 * gathered first, from the best source that yields one, with their resolved device folders used to
 * drop duplicates. A second pass then fills in name, memory, driver and screen mode, leaving unset
 * what cannot be found. The two name helpers also serve the disk listing, so a change to them
 * alters disk models too.
 */
#include "platform/linux/linux_hardware_facts.h"

#include "platform/linux/display_device_names.h"
#include "platform/linux/sysfs_text.h"

#include <cstdio>
#include <set>

namespace quiva {

namespace {

// The DRM folder also lists connectors such as "card0-HDMI-A-1"; requiring digits alone after
// "card" leaves these out, and the length test rejects a bare "card".
bool is_card_name(const std::string& name) {
    if (name.size() < 5 || name.compare(0, 4, "card") != 0) return false;
    return name.find_first_not_of("0123456789", 4) == std::string::npos;
}

// The mask keeps the text to four digits, which fits the buffer: 0x1af gives "01af".
std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value & 0xFFFF);
    return text;
}

}  // namespace

std::string short_vendor_name(const std::string& vendor) {
    auto open = vendor.find('[');
    // The closing bracket is sought from the opening one on, so a stray "]" earlier in the name is
    // not taken.
    auto close = vendor.find(']', open == std::string::npos ? 0 : open);
    // Empty brackets fail the test and fall through to the suffix rules, so "[]" never yields an
    // empty name.
    if (open != std::string::npos && close != std::string::npos && close > open + 1) {
        std::string inner = vendor.substr(open + 1, close - open - 1);
        return inner.substr(0, inner.find('/'));  // "AMD/ATI" -> "AMD"
    }
    std::string name = vendor;
    // Longer endings come before the shorter ones they contain: were " Inc." tried before ",
    // Inc.", "Foo, Inc." would be left as "Foo,". The loop goes on after a match, so a name can
    // lose more than one ending.
    for (const char* suffix : {" Corporation", " Corp.", ", Inc.", " Inc.", " Co., Ltd.", " Ltd.", ", Ltd"}) {
        const std::string s = suffix;
        // The strict size test means a name made up of nothing but a suffix is kept.
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
            name.erase(name.size() - s.size());
    }
    return name;
}

std::string marketing_device_name(const std::string& device) {
    auto open = device.find('[');
    // The last closing bracket is used, so nested ones stay whole: "Chip [Board [X]]" gives "Board
    // [X]".
    auto close = device.rfind(']');
    if (open != std::string::npos && close != std::string::npos && close > open + 1)
        return device.substr(open + 1, close - open - 1);
    return device;
}

// Display adapters: the DRM cards, else PCI functions of the display class, else the
// boot framebuffer.
Outcome<std::vector<GraphicsAdapterFacts>> LinuxHardwareFacts::graphics_adapters() {
    struct Adapter {
        std::string card;    // "card0", or empty without DRM
        std::string device;  // PCI function, platform or USB device folder
    };
    std::vector<Adapter> adapters, boot_framebuffers;
    std::set<std::string> seen;
    const std::string drm = file("/sys/class/drm");
    for (const auto& name : sysfs::list_names(drm)) {
        if (!is_card_name(name)) continue;
        std::string device = sysfs::real_path(drm + "/" + name + "/device");
        // Two cards can lead to the same device; insert reports the repeat and the first card
        // keeps it.
        if (device.empty() || !seen.insert(device).second) continue;
        // A framebuffer without a vendor ID is set aside instead of added, so that it does not
        // stop the PCI search below.
        if (!sysfs::read_hex(device + "/vendor") && describe_display_device(device).boot_framebuffer) {
            boot_framebuffers.push_back({name, device});
            continue;
        }
        adapters.push_back({name, device});
    }
    if (adapters.empty()) {
        const std::string pci = file("/sys/bus/pci/devices");
        for (const auto& name : sysfs::list_names(pci)) {
            // The class is a 24-bit number of base class, subclass and interface. 0x038000 shifted
            // right by 16 gives base 0x03, display, and its middle byte is subclass 0x80; such a
            // function is kept only when its address ends in ".0".
            auto cls = sysfs::read_hex(pci + "/" + name + "/class");
            if (!cls || (*cls >> 16) != 0x03) continue;
            // Extra functions of the display class 0x80 are helpers of the main adapter.
            if (((*cls >> 8) & 0xFF) == 0x80 && name.size() > 2 && name.substr(name.size() - 2) != ".0") continue;
            std::string device = sysfs::real_path(pci + "/" + name);
            if (device.empty() || !seen.insert(device).second) continue;
            adapters.push_back({"", device});
        }
    }
    // The firmware's framebuffer stands in only while no real adapter is found.
    if (adapters.empty()) adapters = boot_framebuffers;

    auto kernel_release = sysfs::read_line(file("/proc/sys/kernel/osrelease"));
    std::vector<GraphicsAdapterFacts> result;
    for (const auto& adapter : adapters) {
        GraphicsAdapterFacts gpu;
        auto vid = sysfs::read_hex(adapter.device + "/vendor");
        auto did = sysfs::read_hex(adapter.device + "/device");
        std::optional<std::string> vendor_name, device_name;
        if (vid) vendor_name = _names->vendor(*vid);
        if (vid && did) device_name = _names->device(*vid, *did);
        // An ID missing from the database still gives a usable text, such as "Vendor 1234";
        // without any ID the vendor stays empty.
        std::string vendor = vendor_name ? short_vendor_name(*vendor_name) : vid ? "Vendor " + hex4(*vid) : "";
        std::string name = vendor;
        if (device_name) {
            // "Intel Arc Graphics" names its vendor already.
            const std::string marketing = marketing_device_name(*device_name);
            // rfind from position 0 is a prefix test. The added space makes it match a whole word,
            // so vendor "Foo" does not match "Foobar 3".
            if (!vendor.empty() && marketing.rfind(vendor + " ", 0) == 0) name = marketing;
            else name += (name.empty() ? "" : " ") + marketing;
        } else if (did) {
            name += (name.empty() ? "" : " ") + std::string("Device ") + hex4(*did);
        }
        // Without a PCI vendor ID, as on platform or USB devices, both texts built above are
        // replaced by the device's own description.
        if (!vid) {
            const DisplayDeviceName described = describe_display_device(adapter.device);
            name = described.name;
            vendor = described.vendor;
        }
        gpu.name = sysfs::non_empty(name);
        gpu.vendor = sysfs::non_empty(vendor);

        // Dedicated memory is reported by amdgpu; other drivers give none in sysfs.
        if (auto vram = sysfs::read_integer(adapter.device + "/mem_info_vram_total"); vram && *vram > 0)
            gpu.adapter_ram = *vram;

        // Out-of-tree modules carry a version; in-tree drivers are versioned with the kernel.
        std::string driver_link = adapter.device + "/driver";
        // With no driver bound, the link resolves to nothing and the version stays unset; the
        // kernel's release alone does not count.
        auto module_version = sysfs::read_line(driver_link + "/module/version");
        if (module_version && !module_version->empty()) gpu.driver_version = *module_version;
        else if (!sysfs::real_path(driver_link).empty() && kernel_release) gpu.driver_version = *kernel_release;

        if (device_name) {
            // This takes the part marketing_device_name leaves out: "GX10 [Board 5]" has "GX10" as
            // its processor.
            auto bracket = device_name->find(" [");
            gpu.video_processor = bracket == std::string::npos ? *device_name : device_name->substr(0, bracket);
        }

        // The mode of the first connected output: the first line of its mode list.
        std::optional<std::pair<long, long>> mode;
        if (!adapter.card.empty()) {
            for (const auto& name_c : sysfs::list_names(drm)) {
                // The dash is part of the comparison, so "card1" does not claim the outputs of
                // "card10", nor match its own entry.
                if (name_c.compare(0, adapter.card.size() + 1, adapter.card + "-") != 0) continue;
                const std::string connector = drm + "/" + name_c;
                if (sysfs::read_line(connector + "/status").value_or("") != "connected") continue;
                auto first = sysfs::read_line(connector + "/modes");
                long w = 0, h = 0;
                // sscanf stops after the second number, so "1920x1080i" reads as 1920 by 1080. A
                // connected output with no usable mode is passed over and the search goes on.
                if (first && std::sscanf(first->c_str(), "%ldx%ld", &w, &h) == 2 && w > 0 && h > 0) {
                    mode = std::make_pair(w, h);
                    break;
                }
            }
        }
        if (mode) {
            gpu.horizontal_resolution = static_cast<std::int64_t>(mode->first);
            gpu.vertical_resolution = static_cast<std::int64_t>(mode->second);
            gpu.video_mode = std::to_string(mode->first) + " x " + std::to_string(mode->second);
        }
        // The IDs are written with lower-case hex digits, so compare this text without regard to
        // case.
        if (vid && did) gpu.pnp_device_id = "PCI\\VEN_" + hex4(*vid) + "&DEV_" + hex4(*did);
        result.push_back(std::move(gpu));
    }
    return result;
}

}  // namespace quiva
