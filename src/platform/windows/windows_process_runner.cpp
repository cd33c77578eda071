#include "platform/process_runner.h"

#include "platform/windows/windows_text.h"

#include <windows.h>

#include <map>
#include <thread>

namespace quiva {

namespace {

constexpr std::size_t max_captured = 1 << 20;

using win::widen;

// Console programs write in the OEM code page ("时间<1ms" on a Chinese system).
std::string oem_to_utf8(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int wn = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(wn, L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), wn);
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wn, nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wn, out.data(), n, nullptr, nullptr);
    return out;
}

using win::quote_argument;

std::wstring environment_block(const CommandLine& command) {
    std::map<std::wstring, std::wstring> vars;
    if (wchar_t* env = GetEnvironmentStringsW()) {
        for (const wchar_t* p = env; *p; p += wcslen(p) + 1) {
            const std::wstring entry = p;
            const auto eq = entry.find(L'=', 1);
            if (eq != std::wstring::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        FreeEnvironmentStringsW(env);
    }
    for (const auto& [key, value] : command.environment) vars[widen(key)] = widen(value);
    std::wstring block;
    for (const auto& [key, value] : vars) {
        block += key + L"=" + value;
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

void read_all(HANDLE pipe, std::string* into) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0)
        if (into->size() < max_captured) into->append(buffer, std::min<std::size_t>(n, max_captured - into->size()));
}

class WindowsProcessRunner : public ProcessRunner {
public:
    ProcessResult run(const CommandLine& command, std::chrono::milliseconds time_limit) override {
        ProcessResult result;
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
        if (!CreatePipe(&out_read, &out_write, &inherit, 0) || !CreatePipe(&err_read, &err_write, &inherit, 0)) {
            result.error = "CreatePipe failed";
            return result;
        }
        SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);

        std::wstring line = quote_argument(widen(command.program));
        for (const auto& a : command.arguments) line += L" " + quote_argument(widen(a));
        std::wstring env = environment_block(command);

        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = nullptr;
        si.hStdOutput = out_write;
        si.hStdError = err_write;
        PROCESS_INFORMATION pi{};
        // No console window flashes up for the child.
        const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                       CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, env.data(), nullptr, &si, &pi);
        CloseHandle(out_write);
        CloseHandle(err_write);
        if (!ok) {
            result.error = "CreateProcess failed: " + std::to_string(GetLastError());
            CloseHandle(out_read);
            CloseHandle(err_read);
            return result;
        }
        result.started = true;
        result.pid = static_cast<int>(pi.dwProcessId);

        std::string raw_out, raw_err;
        std::thread out_reader(read_all, out_read, &raw_out);
        std::thread err_reader(read_all, err_read, &raw_err);
        const DWORD waited = WaitForSingleObject(pi.hProcess, static_cast<DWORD>(time_limit.count()));
        if (waited != WAIT_OBJECT_0) {
            result.timed_out = true;
            TerminateProcess(pi.hProcess, 1);
            WaitForSingleObject(pi.hProcess, INFINITE);
            // A grandchild may still hold the pipes; stop reading.
            CancelSynchronousIo(out_reader.native_handle());
            CancelSynchronousIo(err_reader.native_handle());
        } else {
            DWORD code = 0;
            GetExitCodeProcess(pi.hProcess, &code);
            result.exited = true;
            result.exit_code = static_cast<int>(code);
        }
        out_reader.join();
        err_reader.join();
        CloseHandle(out_read);
        CloseHandle(err_read);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        result.output = oem_to_utf8(raw_out);
        result.error_output = oem_to_utf8(raw_err);
        return result;
    }
};

}  // namespace

std::shared_ptr<ProcessRunner> default_process_runner() { return std::make_shared<WindowsProcessRunner>(); }

}  // namespace quiva
