/*
 * Finds out which operating system runs, on which host and since when. The fact source's listing
 * is preferred, with the display version from the registry added to the build number. If that
 * listing is missing or incomplete, or a later required read fails, the partly built facts are
 * dropped and the host's own texts are read instead. An error reaches the caller only when this
 * fallback fails as well.
 */
#include "engines/hardware/hardware_info.h"

#include "platform/local_time.h"

#include <ctime>
#include <initializer_list>
#include <optional>
#include <utility>

namespace quiva {

namespace {

const char* const windows_current_version_key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

}  // namespace

// Returns the first known name found in the caption, so "Microsoft Windows 10 Pro" gives "Windows
// 10". "Windows 8.1" must stand before "Windows 8", which it contains. Another caption keeps its
// wording without the vendor: "Microsoft Windows Server" gives "Windows Server".
std::string system_name_from_caption(const std::string& caption) {
    for (const char* name : {"Windows 11", "Windows 10", "Windows 8.1", "Windows 8", "Windows 7"})
        if (caption.find(name) != std::string::npos) return name;
    std::string system = caption;
    const std::string vendor = "Microsoft ";
    // The search resumes at the place of the erased text, where the rest has moved up.
    for (auto at = system.find(vendor); at != std::string::npos; at = system.find(vendor, at))
        system.erase(at, vendor.size());
    return system;
}

Outcome<std::string> HardwareInfo::_local_boot_time() {
    const Outcome<double> seconds = _stats->boot_time();
    if (!seconds) return Failure{seconds.error()};
    // The cast drops the fraction of a second.
    const std::time_t boot = static_cast<std::time_t>(*seconds);
    std::tm local{};
    if (!to_local_time(boot, local)) return Failure{"boot time out of range"};
    // A date with a four-digit year takes 19 characters and the closing null.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text);
}

namespace {

using HostText = Outcome<std::string> (HostIdentity::*)();

// Reads the host's texts into the fields, in order; the first that fails ends the reading.
std::optional<Failure> read_host_texts(HostIdentity& host,
                                       std::initializer_list<std::pair<HostText, std::string*>> reads) {
    for (const auto& [read, into] : reads) {
        Outcome<std::string> text = (host.*read)();
        // Fields read before the failure keep their new texts, so callers discard the facts.
        if (!text) return Failure{text.error()};
        *into = *std::move(text);
    }
    return std::nullopt;
}

}  // namespace

// Leaves edition empty, as the host texts have no counterpart for it here.
Outcome<SystemFacts> HardwareInfo::_fallback_system_info() {
    SystemFacts facts;
    if (auto failure = read_host_texts(*_host, {{&HostIdentity::system, &facts.system},
                                                {&HostIdentity::release, &facts.release},
                                                {&HostIdentity::version, &facts.version},
                                                {&HostIdentity::machine, &facts.machine},
                                                {&HostIdentity::processor, &facts.processor},
                                                {&HostIdentity::hostname, &facts.hostname}}))
        return *failure;
    Outcome<std::string> boot = _local_boot_time();
    if (!boot) return Failure{boot.error()};
    facts.boot_time = *std::move(boot);
    return facts;
}

Outcome<SystemFacts> HardwareInfo::system_facts() {
    // Whatever the operating system's own listing lacks: the kernel's texts.
    auto source = _source();
    if (!source) return _fallback_system_info();
    const Outcome<std::vector<OperatingSystemFacts>> systems = source->operating_systems();
    if (!systems || systems->empty()) return _fallback_system_info();
    // The first listed system is taken as the running one.
    const OperatingSystemFacts& os = systems->front();
    const auto& caption = os.caption;
    const auto& version = os.version;
    const auto& build = os.build_number;
    // Caption, version and build are needed together; a gap in one gives up the listing rather
    // than mixing its texts with the host's.
    if (!caption || !version || !build) return _fallback_system_info();

    std::string display;
    if (_registry) {
        if (auto key = _registry->open(RegistryHive::local_machine, windows_current_version_key))
            display = key->read_text("DisplayVersion").value_or("");
    }
    // Follows the pointer size this program was built with: 8 bytes give "64-bit", 4 give
    // "32-bit".
    const std::string bits = sizeof(void*) > 4 ? "64-bit" : "32-bit";
    // The values follow the field order of SystemFacts, so reordering its fields would shift them
    // silently. Build "100" with display version "A" gives release "100 (A)". The four empty texts
    // are filled below.
    SystemFacts facts{system_name_from_caption(*caption), display.empty() ? *build : *build + " (" + display + ")",
                      *version, "", "", "", "", os.edition.value_or("")};
    // The error is dropped here because the fallback reads these texts again and reports its own
    // failure.
    if (read_host_texts(*_host, {{&HostIdentity::machine, &facts.machine},
                                 {&HostIdentity::processor, &facts.processor},
                                 {&HostIdentity::hostname, &facts.hostname}}))
        return _fallback_system_info();
    // Must follow the reading, which overwrites the field: "x86_64" becomes "x86_64 (64-bit)".
    facts.machine += " (" + bits + ")";
    Outcome<std::string> boot = _local_boot_time();
    if (!boot) return _fallback_system_info();
    facts.boot_time = *std::move(boot);
    return facts;
}

}  // namespace quiva
