#include "engines/hardware/hardware_fact_session.h"

#include <stdexcept>

namespace quiva {

std::shared_ptr<HardwareFactSource> HardwareFactSession::source() {
    if (_source) return _source;
    try {
        if (!_provider) throw std::runtime_error("no hardware fact provider");
        _source = _provider->open();
        if (!_source) throw std::runtime_error("no connection");
    } catch (const std::exception& e) {
        _console << "WMI初始化失败: " << e.what() << std::endl;
        _source.reset();
    }
    return _source;
}

}  // namespace quiva
