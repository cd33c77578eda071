/*
 * Folds a missing provider, a failed open and a null connection into one printed failure and a
 * null return.
 */
#include "engines/hardware/hardware_fact_session.h"

namespace quiva {

std::shared_ptr<HardwareFactSource> HardwareFactSession::source() {
    if (_source) return _source;
    using Opened = Outcome<std::shared_ptr<HardwareFactSource>>;
    Opened opened = _provider ? _provider->open() : Opened(Failure{"no hardware fact provider"});
    // Catches a successful open that holds null before it could be kept.
    if (opened && !*opened) opened = Failure{"no connection"};
    if (!opened) {
        _console << "WMI初始化失败: " << opened.error() << std::endl;
        return nullptr;
    }
    _source = *opened;
    return _source;
}

}  // namespace quiva
