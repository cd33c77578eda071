#pragma once

#include "platform/outcome.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quiva {

enum class RegistryHive { local_machine };

// An open key, read only. Destroying it closes the key.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    virtual Outcome<int> subkey_count() = 0;
    // The subkey at an enumeration index, or nullptr when it cannot be opened.
    virtual std::unique_ptr<RegistryKey> open_subkey(int index) = 0;
    // Values that are absent or of another kind read as nothing.
    virtual std::optional<std::string> read_text(const std::string& name) = 0;
    virtual std::optional<std::int64_t> read_number(const std::string& name) = 0;
};

// Opens keys for reading only; never creates one. nullptr when the key cannot be opened.
class Registry {
public:
    virtual ~Registry() = default;
    virtual std::unique_ptr<RegistryKey> open(RegistryHive hive, const std::string& path) = 0;
};

// The real registry of this platform (on Linux there is none: every open fails).
std::shared_ptr<Registry> default_registry();

}  // namespace quiva
