/*
 * Builds the single operating system instance from os-release fields, the kernel release and the
 * host name. The kernel release is fetched before the instance is filled, because it serves both
 * as the build number and as the fallback version. A source that fails to load does not fail the
 * query.
 */
#include "platform/linux/linux_wmi.h"

#include "platform/linux/linux_host_identity.h"
#include "platform/linux/sysfs_text.h"

#include <map>

namespace quiva {

namespace {

// os-release values may be quoted and backslash-escaped.
std::string unquote(const std::string& value) {
    // Only a value that starts and ends with the same quote is unwrapped; a lone quote character
    // is returned as it is.
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
        return value;
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        // The backslash is dropped and the next character kept, so "a\"b" gives a"b. The bound
        // keeps the closing quote from being taken as an escaped character.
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
        if (sysfs::split_key_value(line, '=', key, value)) fields[key] = unquote(value);
    }
    return fields;
}

}  // namespace

std::vector<WmiObject> LinuxWmiConnection::operating_systems() {
    auto fields = os_release(file("/etc/os-release"), file("/usr/lib/os-release"));
    LinuxHostIdentity host(_root);
    std::optional<std::string> kernel;
    try {
        kernel = host.release();
    } catch (const std::exception&) {
    }

    WmiObject os;
    std::string caption = fields.count("PRETTY_NAME") ? fields["PRETTY_NAME"] : "";
    // NAME "Foo" with VERSION "1.2" gives "Foo 1.2".
    if (caption.empty() && fields.count("NAME"))
        caption = fields["NAME"] + (fields.count("VERSION") ? " " + fields["VERSION"] : "");
    if (caption.empty()) os.set_null("Caption"); else os.set("Caption", caption);
    // The distribution's version; a rolling release without one is versioned by its kernel.
    if (fields.count("VERSION_ID") && !fields["VERSION_ID"].empty()) os.set("Version", fields["VERSION_ID"]);
    else if (kernel) os.set("Version", *kernel);
    else os.set_null("Version");
    if (kernel) os.set("BuildNumber", *kernel); else os.set_null("BuildNumber");
    if (fields.count("VARIANT") && !fields["VARIANT"].empty()) os.set("Edition", fields["VARIANT"]);
    try {
        os.set("CSName", host.hostname());
    } catch (const std::exception&) {
        os.set_null("CSName");
    }
    return {os};
}

}  // namespace quiva
