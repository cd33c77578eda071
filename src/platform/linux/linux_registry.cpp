#include "platform/registry.h"

namespace quiva {

namespace {

// Linux keeps no registry: every open fails, so callers take their fallbacks.
class AbsentRegistry : public Registry {
public:
    std::unique_ptr<RegistryKey> open(RegistryHive, const std::string&) override { return nullptr; }
};

}  // namespace

std::shared_ptr<Registry> default_registry() { return std::make_shared<AbsentRegistry>(); }

}  // namespace quiva
