// The hardware listings from WMI's Win32_ classes.
#include "platform/hardware_fact_source.h"
#include "platform/windows/windows_wmi.h"

#include <charconv>
#include <cmath>

namespace quiva {

// Gives a property as text whatever simple kind it arrived in; a missing property, or a value of
// another kind, gives nothing. Doubles print with six decimals, so 2.5 becomes "2.500000".
std::optional<std::string> wmi_text(const WmiObject& object, const std::string& name) {
    const WmiValue* value = object.find(name);
    if (!value) return std::nullopt;
    if (auto s = std::get_if<std::string>(value)) return *s;
    if (auto i = std::get_if<std::int64_t>(value)) return std::to_string(*i);
    if (auto d = std::get_if<double>(value)) return std::to_string(*d);
    if (auto b = std::get_if<bool>(value)) return std::string(*b ? "true" : "false");
    return std::nullopt;
}

// Gives a property as a whole number whatever simple kind it arrived in. The text case matters
// because WMI hands out 64-bit integers as strings, such as a module's Capacity or a disk's Size:
// "17179869184" becomes that number.
std::optional<std::int64_t> wmi_integer(const WmiObject& object, const std::string& name) {
    const WmiValue* value = object.find(name);
    if (!value) return std::nullopt;
    if (auto i = std::get_if<std::int64_t>(value)) return *i;
    // Rounds to the nearest integer, halves away from zero: 2.5 gives 3.
    if (auto d = std::get_if<double>(value)) return static_cast<std::int64_t>(std::llround(*d));
    if (auto b = std::get_if<bool>(value)) return *b ? 1 : 0;
    if (auto s = std::get_if<std::string>(value)) {
        std::int64_t number = 0;
        auto [ptr, ec] = std::from_chars(s->data(), s->data() + s->size(), number);
        // The whole text must be the number. "16 GB" stops at the space and gives nothing instead
        // of 16; empty text and numbers too large for 64 bits give nothing too.
        if (ec != std::errc() || ptr != s->data() + s->size()) return std::nullopt;
        return number;
    }
    return std::nullopt;
}

namespace {

// Narrows a type code to int. A missing code stays absent and does not turn into 0, which a reader
// could take for a real code.
std::optional<int> wmi_code(const WmiObject& object, const std::string& name) {
    auto code = wmi_integer(object, name);
    return code ? std::optional<int>(static_cast<int>(*code)) : std::nullopt;
}

}  // namespace

// This and the decoders below fill their struct by position, so the order here must follow the
// order of its fields: two integers swapped would still compile. A missing property leaves its own
// field empty and the others intact.
ProcessorFacts processor_from_wmi(const WmiObject& object) {
    return ProcessorFacts{wmi_text(object, "Name"),
                          wmi_text(object, "Manufacturer"),
                          wmi_integer(object, "NumberOfCores"),
                          wmi_integer(object, "NumberOfLogicalProcessors"),
                          wmi_integer(object, "MaxClockSpeed"),
                          wmi_integer(object, "CurrentClockSpeed"),
                          wmi_text(object, "Description")};
}

MemoryModuleFacts memory_module_from_wmi(const WmiObject& object) {
    // Both memory type properties are kept side by side as raw codes; choosing between them and
    // naming them is left to the reader of the facts.
    return MemoryModuleFacts{wmi_integer(object, "Capacity"),
                             wmi_integer(object, "Speed"),
                             wmi_integer(object, "ConfiguredClockSpeed"),
                             wmi_code(object, "SMBIOSMemoryType"),
                             wmi_code(object, "MemoryType"),
                             wmi_text(object, "DeviceLocator"),
                             wmi_text(object, "BankLabel"),
                             wmi_text(object, "Manufacturer"),
                             wmi_text(object, "PartNumber"),
                             wmi_text(object, "SerialNumber")};
}

DiskDriveFacts disk_drive_from_wmi(const WmiObject& object) {
    // Size and BytesPerSector go through wmi_integer, so they become numbers whether they arrive
    // as integers or as text.
    return DiskDriveFacts{wmi_text(object, "Model"),
                          wmi_integer(object, "Size"),
                          wmi_text(object, "MediaType"),
                          wmi_text(object, "InterfaceType"),
                          wmi_text(object, "FirmwareRevision"),
                          wmi_text(object, "SerialNumber"),
                          wmi_integer(object, "BytesPerSector"),
                          wmi_text(object, "DeviceID")};
}

GraphicsAdapterFacts graphics_adapter_from_wmi(const WmiObject& object) {
    return GraphicsAdapterFacts{wmi_text(object, "Name"),
                                wmi_text(object, "AdapterCompatibility"),
                                wmi_integer(object, "AdapterRAM"),
                                wmi_text(object, "DriverVersion"),
                                wmi_text(object, "VideoProcessor"),
                                wmi_integer(object, "CurrentHorizontalResolution"),
                                wmi_integer(object, "CurrentVerticalResolution"),
                                wmi_text(object, "VideoModeDescription"),
                                wmi_text(object, "PNPDeviceID")};
}

OperatingSystemFacts operating_system_from_wmi(const WmiObject& object) {
    // All five are read as text, so a build number is kept as written and not parsed.
    return OperatingSystemFacts{wmi_text(object, "Caption"), wmi_text(object, "Version"),
                                wmi_text(object, "BuildNumber"), wmi_text(object, "Edition"),
                                wmi_text(object, "CSName")};
}

namespace {

// Queries one class and decodes its objects in the order they came. A failed query passes its
// error on, while a query that finds no objects succeeds with an empty list, so callers can tell
// the two apart.
template <typename Facts>
Outcome<std::vector<Facts>> listing(WmiConnection& wmi, const char* class_name, Facts (*decode)(const WmiObject&)) {
    const Outcome<std::vector<WmiObject>> objects = wmi.query(class_name);
    if (!objects) return Failure{objects.error()};
    std::vector<Facts> facts;
    for (const auto& object : *objects) facts.push_back(decode(object));
    return facts;
}

// Holds one connection for all five listings. Nothing is cached: each call queries again, and one
// listing that fails leaves the others usable.
class WmiHardwareFacts : public HardwareFactSource {
public:
    // The pointer must not be null, since the listings dereference it without a check.
    explicit WmiHardwareFacts(std::shared_ptr<WmiConnection> wmi) : _wmi(std::move(wmi)) {}

    Outcome<std::vector<ProcessorFacts>> processors() override {
        return listing(*_wmi, "Win32_Processor", processor_from_wmi);
    }
    Outcome<std::vector<MemoryModuleFacts>> memory_modules() override {
        return listing(*_wmi, "Win32_PhysicalMemory", memory_module_from_wmi);
    }
    Outcome<std::vector<DiskDriveFacts>> disk_drives() override {
        return listing(*_wmi, "Win32_DiskDrive", disk_drive_from_wmi);
    }
    Outcome<std::vector<GraphicsAdapterFacts>> graphics_adapters() override {
        return listing(*_wmi, "Win32_VideoController", graphics_adapter_from_wmi);
    }
    Outcome<std::vector<OperatingSystemFacts>> operating_systems() override {
        return listing(*_wmi, "Win32_OperatingSystem", operating_system_from_wmi);
    }

private:
    std::shared_ptr<WmiConnection> _wmi;
};

// Makes the connection when open() is called, not when the provider is created, so a connection
// error surfaces there. Each call connects anew and returns a source of its own.
class WmiHardwareFactProvider : public HardwareFactProvider {
public:
    Outcome<std::shared_ptr<HardwareFactSource>> open() override {
        Outcome<std::shared_ptr<WmiConnection>> wmi = com_wmi_connector()->connect();
        if (!wmi) return Failure{wmi.error()};
        // The connection is moved out of its outcome into the source, which keeps it alive from
        // then on.
        return std::shared_ptr<HardwareFactSource>(std::make_shared<WmiHardwareFacts>(*std::move(wmi)));
    }
};

}  // namespace

std::shared_ptr<HardwareFactProvider> default_hardware_fact_provider() {
    return std::make_shared<WmiHardwareFactProvider>();
}

}  // namespace quiva
