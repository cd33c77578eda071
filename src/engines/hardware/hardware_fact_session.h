#pragma once

#include "platform/hardware_fact_source.h"

#include <memory>
#include <ostream>

namespace quiva {

// A hardware fact source opened on first use. A failed attempt prints
// "WMI初始化失败: {error}" and leaves none, so the next request tries again;
// a source once opened is kept.
class HardwareFactSession {
public:
    HardwareFactSession(std::shared_ptr<HardwareFactProvider> provider, std::ostream& console)
        : _provider(std::move(provider)), _console(console) {}

    std::shared_ptr<HardwareFactSource> source();

private:
    std::shared_ptr<HardwareFactProvider> _provider;
    std::shared_ptr<HardwareFactSource> _source;
    std::ostream& _console;
};

}  // namespace quiva
