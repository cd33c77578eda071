/*
 * Builds one record per physical disk from sysfs, filling gaps from udev's stored properties and,
 * for the model, from PCI names. Each fact has its own chain of sources, tried in order until one
 * gives text, and a missing source never drops the disk. All paths start at _root, so another tree
 * can stand in for the running system.
 */
#include "platform/linux/linux_hardware_facts.h"

#include "platform/linux/block_devices.h"
#include "platform/linux/sysfs_text.h"
#include "platform/linux/udev_properties.h"
#include "platform/path_rules.h"

#include <climits>
#include <cstdlib>
#include <limits>

namespace quiva {

namespace {

// The nearest PCI function above a device folder (one with vendor, device and class files).
std::string pci_ancestor(const std::string& device_dir) {
    // realpath turns the sysfs links into the real device tree, where each parent folder is the
    // parent device; climbing the link path would not give that.
    char buffer[PATH_MAX];
    if (!::realpath(device_dir.c_str(), buffer)) return {};
    std::string dir = buffer;
    // From ".../pci0000:00/0000:00:04.0/virtio1" the climb stops at 0000:00:04.0 if that folder
    // has all three files. The "/pci" test keeps devices on other buses from matching.
    while (!dir.empty() && dir != "/") {
        if (sysfs::read_line(dir + "/class") && sysfs::read_line(dir + "/vendor") &&
            sysfs::read_line(dir + "/device") && dir.find("/pci") != std::string::npos)
            return dir;
        // With no parent the path becomes empty, which ends the loop.
        dir = parent_path(dir, linux_path_rules()).value_or("");
    }
    return {};
}

}  // namespace

Outcome<std::vector<DiskDriveFacts>> LinuxHardwareFacts::disk_drives() {
    std::vector<DiskDriveFacts> drives;
    for (const auto& name : physical_disk_names(_root)) {
        const std::string dir = file("/sys/block/" + name);
        const std::string transport = disk_transport(_root, name);
        // udev files its block properties by device number, the text of the "dev" file, not by
        // disk name.
        auto udev = udev_block_properties(_root, sysfs::read_line(dir + "/dev").value_or(""));

        // Model: udev's full name first (sysfs cuts ATA/SCSI models at 16 bytes),
        // then sysfs, then the PCI name of a virtual disk's controller.
        std::string model;
        if (udev.count("ID_MODEL_ENC")) model = sysfs::trim(udev_decode(udev["ID_MODEL_ENC"]));
        if (model.empty()) {
            model = sysfs::trim(sysfs::read_line(dir + "/device/model").value_or(""));
            std::string vendor = sysfs::trim(sysfs::read_line(dir + "/device/vendor").value_or(""));
            // "ATA" names the protocol, not a maker, and a value starting with "0x" is a raw ID,
            // so neither is put before the model.
            if (!model.empty() && !vendor.empty() && vendor != "ATA" && vendor.compare(0, 2, "0x") != 0)
                model = vendor + " " + model;
        }
        if (model.empty()) {
            const std::string pci = pci_ancestor(dir + "/device");
            auto vid = sysfs::read_hex(pci + "/vendor");
            auto did = sysfs::read_hex(pci + "/device");
            // An empty pci means no PCI function was found; the two reads above then looked at
            // "/vendor" and "/device", and their results must not be used.
            if (!pci.empty() && vid && did) {
                auto device_name = _names->device(*vid, *did);
                auto vendor_name = _names->vendor(*vid);
                if (device_name)
                    model = (vendor_name ? short_vendor_name(*vendor_name) + " " : "") +
                            marketing_device_name(*device_name);
            }
        }

        DiskDriveFacts drive;
        drive.model = sysfs::non_empty(model);
        // sysfs counts 512-byte sectors; a negative count or one past 63 bits of bytes is no size.
        auto sectors = sysfs::read_integer(dir + "/size");
        // The limit is checked before multiplying, since the product could overflow a signed
        // 64-bit value. A count of 2097152 sectors gives 1073741824 bytes, or 1 GiB.
        if (sectors && *sectors >= 0 && *sectors <= std::numeric_limits<std::int64_t>::max() / 512)
            drive.size = *sectors * 512;
        bool removable = sysfs::read_integer(dir + "/removable").value_or(0) == 1;
        // Removable wins over the transport, so a USB stick marked removable is not called an
        // external hard disk.
        drive.media_type = removable ? "Removable Media"
                           : transport == "USB" ? "External hard disk media"
                                                : "Fixed hard disk media";
        drive.interface_type = sysfs::non_empty(transport);

        // The two names are alternatives for the same fact, and the second is read only when the
        // first is absent or empty.
        std::string firmware = sysfs::read_line(dir + "/device/firmware_rev").value_or("");
        if (firmware.empty()) firmware = sysfs::read_line(dir + "/device/rev").value_or("");
        drive.firmware = sysfs::non_empty(sysfs::trim(firmware));

        std::string serial = sysfs::read_line(dir + "/device/serial").value_or("");
        if (serial.empty()) serial = sysfs::read_line(dir + "/serial").value_or("");
        // The sysfs serials come first; udev's is used only when both are absent or empty.
        if (serial.empty() && udev.count("ID_SERIAL_SHORT")) serial = udev["ID_SERIAL_SHORT"];
        drive.serial_number = sysfs::non_empty(serial);
        // No block device has sectors of 0 or fewer bytes, or of more than 1 MiB.
        if (auto sector = sysfs::read_integer(dir + "/queue/logical_block_size");
            sector && *sector > 0 && *sector <= (std::int64_t{1} << 20))
            drive.bytes_per_sector = *sector;
        drive.device_id = "/dev/" + name;
        drives.push_back(std::move(drive));
    }
    return drives;
}

}  // namespace quiva
