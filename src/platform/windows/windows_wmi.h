#pragma once

#include "platform/outcome.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quiva {

// One property value as WMI delivers it (Windows only). std::monostate is a null value;
// a property the instance does not carry is simply absent from its map.
// 64-bit counts (Capacity, Size) arrive as decimal text, as WMI sends them.
using WmiValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

class WmiObject {
public:
    void set(const std::string& name, WmiValue value) { _properties[name] = std::move(value); }
    void set_null(const std::string& name) { _properties[name] = std::monostate{}; }
    // nullptr when the instance has no such property.
    const WmiValue* find(const std::string& name) const {
        auto it = _properties.find(name);
        return it == _properties.end() ? nullptr : &it->second;
    }
    const std::map<std::string, WmiValue>& properties() const { return _properties; }

private:
    std::map<std::string, WmiValue> _properties;
};

// A connection to the local machine's Win32_ classes.
class WmiConnection {
public:
    virtual ~WmiConnection() = default;
    virtual Outcome<std::vector<WmiObject>> query(const std::string& class_name) = 0;
};

// Makes connections.
class WmiConnector {
public:
    virtual ~WmiConnector() = default;
    virtual Outcome<std::shared_ptr<WmiConnection>> connect() = 0;
};

// WMI through COM on root\cimv2.
std::shared_ptr<WmiConnector> com_wmi_connector();

// Reading properties: nothing for a property that is missing or null. A count
// may come as a number or, for 64-bit ones, as decimal text; text that is no
// number is no count. As text, a number reads in decimal and a flag "true" or
// "false".
std::optional<std::string> wmi_text(const WmiObject& object, const std::string& name);
std::optional<std::int64_t> wmi_integer(const WmiObject& object, const std::string& name);

// The typed facts of one Win32_Processor, Win32_PhysicalMemory, Win32_DiskDrive,
// Win32_VideoController and Win32_OperatingSystem instance.
struct ProcessorFacts;
struct MemoryModuleFacts;
struct DiskDriveFacts;
struct GraphicsAdapterFacts;
struct OperatingSystemFacts;
ProcessorFacts processor_from_wmi(const WmiObject& object);
MemoryModuleFacts memory_module_from_wmi(const WmiObject& object);
DiskDriveFacts disk_drive_from_wmi(const WmiObject& object);
GraphicsAdapterFacts graphics_adapter_from_wmi(const WmiObject& object);
OperatingSystemFacts operating_system_from_wmi(const WmiObject& object);

}  // namespace quiva
