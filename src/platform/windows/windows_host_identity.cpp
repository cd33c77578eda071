// The identification texts Windows keeps: PROCESSOR_IDENTIFIER, the native
// architecture, the computer's DNS host name and the version from RtlGetVersion.
#include "platform/host_identity.h"
#include "platform/windows/windows_text.h"


namespace quiva {

namespace {

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);

// The structure's size field has to be filled in before the call, because RtlGetVersion uses it to
// tell which structure it was given. A missing export and a nonzero status both end in the same
// Failure, so release() and version() have a single error to pass on.
Outcome<OSVERSIONINFOW> os_version() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // GetVersionEx lies to programs without a manifest; ntdll does not.
    auto rtl = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    if (!rtl || rtl(&info) != 0) return Failure{"RtlGetVersion is not available"};
    return info;
}

class WindowsHostIdentity : public HostIdentity {
public:
    Outcome<std::string> processor() override {
        wchar_t text[256];
        // On success the count excludes the terminator; a value that doesn't fit gives the needed
        // size instead, so 256 or more means the buffer holds no usable text. Zero means unset or
        // empty. Both cases fall back to machine().
        DWORD n = GetEnvironmentVariableW(L"PROCESSOR_IDENTIFIER", text, 256);
        if (n > 0 && n < 256) return win::narrow(text);
        return machine();
    }
    Outcome<std::string> machine() override {
        SYSTEM_INFO info{};
        // Unlike GetSystemInfo, this reports AMD64 even to a 32-bit process running on 64-bit x64
        // Windows. An architecture not listed below gives an empty text, not a Failure.
        GetNativeSystemInfo(&info);
        switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64: return "AMD64";
        case PROCESSOR_ARCHITECTURE_ARM64: return "ARM64";
        case PROCESSOR_ARCHITECTURE_INTEL: return "x86";
        case PROCESSOR_ARCHITECTURE_ARM: return "ARM";
        default: return "";
        }
    }
    Outcome<std::string> hostname() override {
        wchar_t name[256];
        DWORD size = 256;
        if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) return Failure{win::error_text(GetLastError())};
        return win::narrow(name);
    }
    Outcome<std::string> system() override { return "Windows"; }
    Outcome<std::string> release() override {
        const Outcome<OSVERSIONINFOW> read = os_version();
        if (!read) return Failure{read.error()};
        const OSVERSIONINFOW& v = *read;
        // Windows 11 still reports major version 10, so only the build tells them apart:
        // 10.0.22631 gives "11", 10.0.19045 falls through to "10".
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
    Outcome<std::string> version() override {
        const Outcome<OSVERSIONINFOW> read = os_version();
        if (!read) return Failure{read.error()};
        const OSVERSIONINFOW& v = *read;
        return std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion) + "." +
               std::to_string(v.dwBuildNumber);
    }
};

}  // namespace

std::shared_ptr<HostIdentity> default_host_identity() { return std::make_shared<WindowsHostIdentity>(); }

}  // namespace quiva
