/*
 * Describes the one running system by joining the distribution's os-release fields with the kernel
 * release and host name from LinuxHostIdentity. An unreadable source leaves its facts unset, so
 * the listing still returns one record.
 */
#include "platform/linux/linux_hardware_facts.h"

#include "platform/linux/linux_host_identity.h"
#include "platform/linux/sysfs_text.h"

#include <map>

namespace quiva {

namespace {

// os-release values may be quoted and backslash-escaped.
std::string unquote(const std::string& value) {
    // A lone quote or unmatched quotes leave the value as it stands, escapes included.
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
        return value;
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        // The character after a backslash is taken literally, so \" inside quotes gives ". A
        // backslash just before the closing quote has nothing to escape and is kept.
        if (value[i] == '\\' && i + 2 < value.size()) ++i;
        out += value[i];
    }
    return out;
}

std::map<std::string, std::string> os_release(const std::string& etc, const std::string& lib) {
    auto text = sysfs::read_text(etc);
    // The second file is read only when the first cannot be; their fields are never merged.
    if (!text) text = sysfs::read_text(lib);
    std::map<std::string, std::string> fields;
    if (!text) return fields;
    for (const auto& line : sysfs::split_lines(*text)) {
        if (line.empty() || line[0] == '#') continue;
        std::string key, value;
        // A key that occurs twice keeps its last value.
        if (sysfs::split_key_value(line, '=', key, value)) fields[key] = unquote(value);
    }
    return fields;
}

}  // namespace

Outcome<std::vector<OperatingSystemFacts>> LinuxHardwareFacts::operating_systems() {
    auto fields = os_release(file("/etc/os-release"), file("/usr/lib/os-release"));
    LinuxHostIdentity host(_root);
    std::optional<std::string> kernel;
    if (Outcome<std::string> release = host.release()) kernel = *release;

    OperatingSystemFacts os;
    std::string caption = fields.count("PRETTY_NAME") ? fields["PRETTY_NAME"] : "";
    // NAME "Foo" with VERSION "9" gives "Foo 9" when PRETTY_NAME is absent or empty.
    if (caption.empty() && fields.count("NAME"))
        caption = fields["NAME"] + (fields.count("VERSION") ? " " + fields["VERSION"] : "");
    os.caption = sysfs::non_empty(caption);
    // The distribution's version; a rolling release without one is versioned by its kernel.
    os.version = fields.count("VERSION_ID") ? sysfs::non_empty(fields["VERSION_ID"]) : std::nullopt;
    if (!os.version) os.version = kernel;
    os.build_number = kernel;
    if (fields.count("VARIANT")) os.edition = sysfs::non_empty(fields["VARIANT"]);
    if (Outcome<std::string> name = host.hostname()) os.host_name = *name;
    return std::vector<OperatingSystemFacts>{os};
}

}  // namespace quiva
