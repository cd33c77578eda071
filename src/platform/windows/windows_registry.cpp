// The registry, read only: keys are opened with KEY_READ and never created.
#include "platform/registry.h"
#include "platform/windows/windows_text.h"

#include <cstring>
#include <vector>

namespace quiva {

namespace {

// Owns one open key handle and closes it on destruction. Copying is deleted because two owners
// would close the same handle twice.
class WindowsRegistryKey : public RegistryKey {
public:
    explicit WindowsRegistryKey(HKEY key) : _key(key) {}
    ~WindowsRegistryKey() override { RegCloseKey(_key); }
    WindowsRegistryKey(const WindowsRegistryKey&) = delete;
    WindowsRegistryKey& operator=(const WindowsRegistryKey&) = delete;

    Outcome<int> subkey_count() override {
        DWORD count = 0;
        LONG status = RegQueryInfoKeyW(_key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) return Failure{"RegQueryInfoKeyW failed: " + std::to_string(status)};
        return static_cast<int>(count);
    }

    // Looks up the subkey's name by position, then opens it by that name as a separate key the
    // caller owns. An index past the end, or a subkey that can't be opened, gives null. Key names
    // have at most 255 characters, so 256 leaves room for the terminator.
    std::unique_ptr<RegistryKey> open_subkey(int index) override {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(_key, static_cast<DWORD>(index), name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            return nullptr;
        HKEY sub = nullptr;
        if (RegOpenKeyExW(_key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) return nullptr;
        return std::make_unique<WindowsRegistryKey>(sub);
    }

    std::optional<std::string> read_text(const std::string& name) override {
        const std::wstring wide = win::widen(name);
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(_key, wide.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
        if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
        // The size is in bytes, and stored text need not end in a terminator. The extra zeroed
        // element supplies one: 10 bytes give 6 elements, of which the last stays zero.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(_key, wide.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        return win::narrow(buffer.data());
    }

    std::optional<std::int64_t> read_number(const std::string& name) override {
        const std::wstring wide = win::widen(name);
        DWORD type = 0;
        // Eight bytes hold the widest accepted value; a longer one makes the query fail and gives
        // no number.
        BYTE data[8] = {};
        DWORD size = sizeof data;
        if (RegQueryValueExW(_key, wide.c_str(), nullptr, &type, data, &size) != ERROR_SUCCESS) return std::nullopt;
        // qwMemorySize is a QWORD, or eight bytes of BINARY on some drivers.
        if ((type == REG_QWORD || type == REG_BINARY) && size == 8) {
            std::int64_t value = 0;
            std::memcpy(&value, data, 8);
            return value;
        }
        if ((type == REG_DWORD || type == REG_BINARY) && size == 4) {
            // Going through an unsigned type keeps large values positive: 0xFFFFFFFF becomes
            // 4294967295, not -1.
            std::uint32_t value = 0;
            std::memcpy(&value, data, 4);
            return static_cast<std::int64_t>(value);
        }
        return std::nullopt;
    }

private:
    HKEY _key;
};

class WindowsRegistry : public Registry {
public:
    std::unique_ptr<RegistryKey> open(RegistryHive, const std::string& path) override {
        HKEY key = nullptr;
        // The key's handle passes straight to the returned object, which closes it; a path that is
        // absent or not readable gives null.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, win::widen(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return nullptr;
        return std::make_unique<WindowsRegistryKey>(key);
    }
};

}  // namespace

std::shared_ptr<Registry> default_registry() { return std::make_shared<WindowsRegistry>(); }

}  // namespace quiva
