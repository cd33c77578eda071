#pragma once

#include "platform/wmi.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace quiva {

// A WMI connection made on first use. A failed attempt prints
// "WMI初始化失败: {error}" and leaves none, so the next request tries again;
// a connection once made is kept.
class WmiSession {
public:
    WmiSession(std::shared_ptr<WmiConnector> connector, std::ostream& console)
        : _connector(std::move(connector)), _console(console) {}

    std::shared_ptr<WmiConnection> connection();

private:
    std::shared_ptr<WmiConnector> _connector;
    std::shared_ptr<WmiConnection> _connection;
    std::ostream& _console;
};

// Reading WMI properties: nothing for a property that is missing or null.
std::optional<std::string> wmi_text(const WmiObject& object, const std::string& name);
std::optional<std::int64_t> wmi_integer(const WmiObject& object, const std::string& name);

}  // namespace quiva
