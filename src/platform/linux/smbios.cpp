/*
 * Fills the same memory device record from two sources: the raw SMBIOS table, walked structure by
 * structure, and udev's text database, whose lines are grouped by device number. The table walk
 * checks that a structure fits before decoding it, and fields past its stated length are treated
 * as not given. In both parsers an unknown size or speed stays absent, while a size of zero marks
 * an empty slot.
 */
#include "platform/linux/smbios.h"

#include "platform/linux/sysfs_text.h"
#include "platform/memory_type.h"

#include <array>
#include <map>

namespace quiva {

namespace {

// A view into the table's bytes, so it must not outlive the table. The byte, word and dword
// readers do no bounds check; call has() for the same offset and size first.
struct Structure {
    const unsigned char* data;
    std::size_t length;  // formatted area
    std::vector<std::string> strings;

    bool has(std::size_t offset, std::size_t size) const { return offset + size <= length; }
    std::uint8_t byte(std::size_t offset) const { return data[offset]; }
    std::uint16_t word(std::size_t offset) const {
        // The low byte comes first: bytes 0x00 0x40 read as 0x4000.
        return static_cast<std::uint16_t>(data[offset] | data[offset + 1] << 8);
    }
    std::uint32_t dword(std::size_t offset) const {
        return static_cast<std::uint32_t>(data[offset]) | static_cast<std::uint32_t>(data[offset + 1]) << 8 |
               static_cast<std::uint32_t>(data[offset + 2]) << 16 |
               static_cast<std::uint32_t>(data[offset + 3]) << 24;
    }
    // Strings are numbered from 1; 0 means none. Firmware placeholders count as none.
    std::string text(std::size_t offset) const {
        if (!has(offset, 1)) return {};
        std::size_t index = data[offset];
        // An index beyond the strings actually collected counts as no text, which keeps the lookup
        // below in range.
        if (index == 0 || index > strings.size()) return {};
        std::string value = sysfs::trim(strings[index - 1]);
        static const std::array<const char*, 8> placeholders = {
            "Not Specified", "To be filled by O.E.M.", "Unknown", "Default string",
            "Not Available", "NO DIMM", "None", "N/A"};
        for (const char* p : placeholders)
            if (value == p) return {};
        if (value.find_first_not_of("0x") == std::string::npos) return {};  // "0x0000", "0000"
        return value;
    }
};

// A word of 5600 is returned as it is, and 0 means unknown. 0xFFFF points to the 32-bit field at
// `extended`, whose top bit is masked off and where 0 again means unknown.
std::optional<std::uint32_t> speed_at(const Structure& s, std::size_t offset, std::size_t extended) {
    if (!s.has(offset, 2)) return std::nullopt;
    std::uint16_t speed = s.word(offset);
    if (speed == 0) return std::nullopt;
    if (speed != 0xFFFF) return speed;
    if (!s.has(extended, 4)) return std::nullopt;
    std::uint32_t ext = s.dword(extended) & 0x7FFFFFFF;
    return ext ? std::optional<std::uint32_t>(ext) : std::nullopt;
}

SmbiosMemoryDevice memory_device(const Structure& s) {
    SmbiosMemoryDevice device;
    if (s.has(0x0C, 2)) {
        // The word has three special values: 0 is an empty slot, 0xFFFF leaves the size absent,
        // and 0x7FFF defers to the 32-bit MiB field at 0x1C. Otherwise 0x4000 is 16384 MiB, or 16
        // GiB, and 0x8200 is 512 KiB. Values are widened to 64 bits before shifting, since 32768
        // MiB already exceeds 32 bits in bytes.
        std::uint16_t size = s.word(0x0C);
        if (size == 0) {
            device.size_bytes = 0;
        } else if (size == 0x7FFF) {
            if (s.has(0x1C, 4)) device.size_bytes = static_cast<std::uint64_t>(s.dword(0x1C) & 0x7FFFFFFF) << 20;
        } else if (size != 0xFFFF) {
            // Bit 15 set: the size is in KiB, else in MiB.
            device.size_bytes = size & 0x8000 ? static_cast<std::uint64_t>(size & 0x7FFF) << 10
                                              : static_cast<std::uint64_t>(size) << 20;
        }
    }
    if (s.has(0x12, 1)) device.memory_type = s.byte(0x12);
    device.speed = speed_at(s, 0x15, 0x54);
    device.configured_speed = speed_at(s, 0x20, 0x58);
    device.device_locator = s.text(0x10);
    device.bank_locator = s.text(0x11);
    device.manufacturer = s.text(0x17);
    device.serial_number = s.text(0x18);
    device.part_number = s.text(0x1A);
    return device;
}

}  // namespace

std::vector<SmbiosMemoryDevice> parse_smbios_memory_devices(const std::string& table) {
    std::vector<SmbiosMemoryDevice> devices;
    const auto* bytes = reinterpret_cast<const unsigned char*>(table.data());
    std::size_t at = 0;
    while (at + 4 <= table.size()) {
        const std::uint8_t type = bytes[at];
        const std::size_t length = bytes[at + 1];
        // The header alone takes 4 bytes, so a shorter length is malformed. The walk stops there
        // and keeps the devices found so far.
        if (length < 4 || at + length > table.size()) break;
        Structure s{bytes + at, length, {}};
        // The string area follows the formatted area: NUL-ended strings, then one more NUL.
        std::size_t cursor = at + length;
        std::size_t next = 0;
        // A structure without strings still ends in two NULs. Handling it apart keeps an empty
        // string from being recorded as string 1.
        if (cursor + 1 < table.size() && bytes[cursor] == 0 && bytes[cursor + 1] == 0) {
            next = cursor + 2;
        } else {
            while (cursor < table.size()) {
                std::size_t end = table.find('\0', cursor);
                if (end == std::string::npos) break;
                s.strings.emplace_back(table.substr(cursor, end - cursor));
                cursor = end + 1;
                // For "A", NUL, "B", NUL, NUL the loop collects A and B, and `next` lands just
                // past the last NUL.
                if (cursor < table.size() && bytes[cursor] == 0) {
                    next = cursor + 1;
                    break;
                }
            }
        }
        // A real successor lies past this structure, so 0 can only mean that the string area has
        // no end. The structure is then dropped.
        if (next == 0) break;
        if (type == 17) devices.push_back(memory_device(s));
        // Type 127 is the SMBIOS end-of-table marker; bytes after it are not parsed.
        if (type == 127) break;
        at = next;
    }
    return devices;
}

namespace {

std::optional<std::uint64_t> whole_number(const std::string& text) {
    // The digit check comes first because stoull accepts leading spaces and signs and would wrap
    // "-1" to a huge value. A number too large for 64 bits throws and becomes absent.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    try {
        return std::stoull(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<SmbiosMemoryDevice> parse_udev_memory_devices(const std::string& database) {
    const std::string prefix = "E:MEMORY_DEVICE_";
    // The ordered numeric key returns devices by ascending index, whatever the line order: 2 comes
    // before 10.
    std::map<unsigned, std::map<std::string, std::string>> fields;
    for (const auto& line : sysfs::split_lines(database)) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        const auto underscore = line.find('_', prefix.size());
        const auto eq = line.find('=', prefix.size());
        // "E:MEMORY_DEVICE_0_SIZE=1024" splits into index 0, key "SIZE" and value "1024". An
        // underscore found only after the equals sign belongs to the value, so such a line has no
        // index and key to split.
        if (underscore == std::string::npos || eq == std::string::npos || underscore > eq) continue;
        auto index = whole_number(line.substr(prefix.size(), underscore - prefix.size()));
        if (!index) continue;
        fields[static_cast<unsigned>(*index)][line.substr(underscore + 1, eq - underscore - 1)] = line.substr(eq + 1);
    }
    std::vector<SmbiosMemoryDevice> devices;
    // Looking up a missing key below inserts an empty string, which whole_number turns into
    // absent; the binding therefore cannot be const.
    for (auto& [index, f] : fields) {
        SmbiosMemoryDevice device;
        // A device marked as not present gets size 0 even if a SIZE line exists. SIZE is stored
        // unscaled, as bytes.
        if (f.count("PRESENT") && f["PRESENT"] == "0") device.size_bytes = 0;
        else if (auto size = whole_number(f["SIZE"])) device.size_bytes = *size;
        if (f.count("TYPE")) device.memory_type = smbios_memory_type_code(f["TYPE"]);
        if (auto speed = whole_number(f["SPEED_MTS"]); speed && *speed > 0) device.speed = static_cast<std::uint32_t>(*speed);
        if (auto speed = whole_number(f["CONFIGURED_SPEED_MTS"]); speed && *speed > 0)
            device.configured_speed = static_cast<std::uint32_t>(*speed);
        device.device_locator = sysfs::trim(f["LOCATOR"]);
        device.bank_locator = sysfs::trim(f["BANK_LOCATOR"]);
        device.manufacturer = sysfs::trim(f["MANUFACTURER"]);
        device.serial_number = sysfs::trim(f["SERIAL_NUMBER"]);
        device.part_number = sysfs::trim(f["PART_NUMBER"]);
        devices.push_back(std::move(device));
    }
    return devices;
}

}  // namespace quiva
