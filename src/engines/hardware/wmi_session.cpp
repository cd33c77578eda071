/*
 * Opens the WMI connection on first use and reads single properties of WMI objects as text or
 * whole numbers. A property that is missing or holds no usable kind gives no value, while text
 * that should be a number but is not throws.
 */
#include "engines/hardware/wmi_session.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace quiva {

// A success is kept for later calls. A failure is not, so the next call tries again and may print
// again.
std::shared_ptr<WmiConnection> WmiSession::connection() {
    if (_connection) return _connection;
    try {
        // Thrown inside the try so that a missing connector is reported like a failed connect.
        if (!_connector) throw std::runtime_error("no WMI provider");
        _connection = _connector->connect();
        if (!_connection) throw std::runtime_error("no connection");
    } catch (const std::exception& e) {
        _console << "WMI初始化失败: " << e.what() << std::endl;
        _connection.reset();
    }
    return _connection;
}

std::optional<std::string> wmi_text(const WmiObject& object, const std::string& name) {
    const WmiValue* value = object.find(name);
    if (!value) return std::nullopt;
    if (auto s = std::get_if<std::string>(value)) return *s;
    if (auto i = std::get_if<std::int64_t>(value)) return std::to_string(*i);
    // Real numbers get six decimals: 1.5 becomes "1.500000".
    if (auto d = std::get_if<double>(value)) return std::to_string(*d);
    if (auto b = std::get_if<bool>(value)) return std::string(*b ? "True" : "False");
    return std::nullopt;
}

// Counts may come as numbers or, for 64-bit ones, as decimal text; text that is
// not a number is a failure of the caller's walk.
std::optional<std::int64_t> wmi_integer(const WmiObject& object, const std::string& name) {
    const WmiValue* value = object.find(name);
    if (!value) return std::nullopt;
    if (auto i = std::get_if<std::int64_t>(value)) return *i;
    // Rounds to the nearest, halves away from zero: 2.5 gives 3.
    if (auto d = std::get_if<double>(value)) return static_cast<std::int64_t>(std::llround(*d));
    if (auto b = std::get_if<bool>(value)) return *b ? 1 : 0;
    if (auto s = std::get_if<std::string>(value)) {
        std::int64_t number = 0;
        auto [ptr, ec] = std::from_chars(s->data(), s->data() + s->size(), number);
        // The whole text must be used up: "512" gives 512, while "512 B" stops at the blank and
        // throws, as do empty and out-of-range texts.
        if (ec != std::errc() || ptr != s->data() + s->size())
            throw std::invalid_argument("'" + *s + "' of " + name + " is not a number");
        return number;
    }
    return std::nullopt;
}

}  // namespace quiva
