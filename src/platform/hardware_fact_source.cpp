/*
 * Wraps a provider so that the first source it opens successfully is kept and handed to later
 * callers. The wrapper holds that source for its own lifetime.
 */
#include "platform/hardware_fact_source.h"

#include <mutex>

namespace quiva {

namespace {

class SharedHardwareFactProvider : public HardwareFactProvider {
public:
    explicit SharedHardwareFactProvider(std::shared_ptr<HardwareFactProvider> provider)
        : _provider(std::move(provider)) {}

    Outcome<std::shared_ptr<HardwareFactSource>> open() override {
        // Held across the opening too, so simultaneous first callers wait and then share one
        // source.
        std::lock_guard<std::mutex> lock(_mutex);
        if (_source) return _source;
        if (!_provider) return Failure{"no hardware fact provider"};
        Outcome<std::shared_ptr<HardwareFactSource>> opened = _provider->open();
        // Only a success is stored; a failure leaves _source null, so the next call tries again.
        if (opened) _source = *opened;
        return opened;
    }

private:
    std::mutex _mutex;
    std::shared_ptr<HardwareFactProvider> _provider;
    std::shared_ptr<HardwareFactSource> _source;
};

}  // namespace

std::shared_ptr<HardwareFactProvider> shared_hardware_fact_provider(std::shared_ptr<HardwareFactProvider> provider) {
    return std::make_shared<SharedHardwareFactProvider>(std::move(provider));
}

}  // namespace quiva
