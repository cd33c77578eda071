/*
 * Picks the "E:" lines out of a device's udev record into a map and turns \xHH escapes back into
 * bytes. The map holds values as recorded, so a caller decodes the escaped ones itself.
 */
#include "platform/linux/udev_properties.h"

#include "platform/linux/block_devices.h"
#include "platform/linux/sysfs_text.h"

namespace quiva {

std::map<std::string, std::string> udev_block_properties(const std::string& root, const std::string& numbers) {
    std::map<std::string, std::string> properties;
    if (numbers.empty()) return properties;
    auto text = sysfs::read_text(below_root(root, "/run/udev/data/b" + numbers));
    if (!text) return properties;
    for (const auto& line : sysfs::split_lines(*text)) {
        if (line.compare(0, 2, "E:") != 0) continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // For "E:ID_MODEL=Disk" eq is 10, so the key is the 8 characters after "E:". A repeated
        // key keeps its last value.
        properties[line.substr(2, eq - 2)] = line.substr(eq + 1);
    }
    return properties;
}

std::string udev_decode(const std::string& encoded) {
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // Both hex digits must be there. Skipping 3 plus the loop's own step passes all four
        // characters; if stoi throws, the backslash is copied as it stands.
        if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x') {
            try {
                out += static_cast<char>(std::stoi(encoded.substr(i + 2, 2), nullptr, 16));
                i += 3;
                continue;
            } catch (const std::exception&) {
            }
        }
        out += encoded[i];
    }
    return out;
}

}  // namespace quiva
