#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quiva {

// One property value as WMI delivers it. std::monostate is a null value;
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

// A connection to the local machine's Win32_ classes. A failed query throws.
class WmiConnection {
public:
    virtual ~WmiConnection() = default;
    virtual std::vector<WmiObject> query(const std::string& class_name) = 0;
};

// Makes connections; a connection that cannot be made throws.
class WmiConnector {
public:
    virtual ~WmiConnector() = default;
    virtual std::shared_ptr<WmiConnection> connect() = 0;
};

// The real provider of this platform.
std::shared_ptr<WmiConnector> default_wmi_connector();

}  // namespace quiva
