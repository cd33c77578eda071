// The identification texts Windows keeps: PROCESSOR_IDENTIFIER, the native
// architecture, the computer's DNS host name and the version from RtlGetVersion.
#include "platform/host_identity.h"
#include "platform/windows/windows_text.h"

#include <stdexcept>

namespace quiva {

namespace {

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);

OSVERSIONINFOW os_version() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // GetVersionEx lies to programs without a manifest; ntdll does not.
    auto rtl = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    if (!rtl || rtl(&info) != 0) throw std::runtime_error("RtlGetVersion is not available");
    return info;
}

class WindowsHostIdentity : public HostIdentity {
public:
    std::string processor() override {
        wchar_t text[256];
        DWORD n = GetEnvironmentVariableW(L"PROCESSOR_IDENTIFIER", text, 256);
        if (n > 0 && n < 256) return win::narrow(text);
        return machine();
    }
    std::string machine() override {
        SYSTEM_INFO info{};
        GetNativeSystemInfo(&info);
        switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64: return "AMD64";
        case PROCESSOR_ARCHITECTURE_ARM64: return "ARM64";
        case PROCESSOR_ARCHITECTURE_INTEL: return "x86";
        case PROCESSOR_ARCHITECTURE_ARM: return "ARM";
        default: return "";
        }
    }
    std::string hostname() override {
        wchar_t name[256];
        DWORD size = 256;
        if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size))
            throw std::runtime_error(win::error_text(GetLastError()));
        return win::narrow(name);
    }
    std::string system() override { return "Windows"; }
    std::string release() override {
        const OSVERSIONINFOW v = os_version();
        if (v.dwMajorVersion == 10 && v.dwBuildNumber >= 22000) return "11";
        if (v.dwMajorVersion == 6) {
            switch (v.dwMinorVersion) {
            case 1: return "7";
            case 2: return "8";
            case 3: return "8.1";
            default: return "Vista";
            }
        }
        return std::to_string(v.dwMajorVersion);
    }
    std::string version() override {
        const OSVERSIONINFOW v = os_version();
        return std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion) + "." +
               std::to_string(v.dwBuildNumber);
    }
};

}  // namespace

std::shared_ptr<HostIdentity> default_host_identity() { return std::make_shared<WindowsHostIdentity>(); }

}  // namespace quiva
