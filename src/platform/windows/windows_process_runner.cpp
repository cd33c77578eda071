#include "platform/process_runner.h"

#include "platform/windows/windows_handle.h"
#include "platform/windows/windows_text.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <map>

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

// Appends what the pipe holds now without blocking; false once the writers are gone.
bool drain(HANDLE pipe, std::string& into) {
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
        if (available == 0) return true;
        char buffer[4096];
        DWORD n = 0;
        if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &n, nullptr)) return false;
        if (into.size() < max_captured) into.append(buffer, std::min<std::size_t>(n, max_captured - into.size()));
    }
}

// A new pipe, both ends owned; false with the last error set when none was made.
bool make_pipe(win::UniqueHandle& read_end, win::UniqueHandle& write_end, SECURITY_ATTRIBUTES& inherit) {
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, &inherit, 0)) return false;
    read_end.reset(r);
    write_end.reset(w);
    return true;
}

class WindowsProcessRunner : public ProcessRunner {
public:
    ProcessResult run(const CommandLine& command, std::chrono::milliseconds time_limit,
                      const std::atomic<bool>* stop = nullptr) override {
        using clock = std::chrono::steady_clock;
        ProcessResult result;
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        win::UniqueHandle out_read, out_write, err_read, err_write;
        if (!make_pipe(out_read, out_write, inherit) || !make_pipe(err_read, err_write, inherit)) {
            result.error = "CreatePipe: " + win::error_text(GetLastError());
            return result;
        }
        SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0);
        if (command.program.empty()) {
            result.error = "no program given";
            return result;
        }

        std::wstring line = quote_argument(widen(command.program));
        for (const auto& a : command.arguments) line += L" " + quote_argument(widen(a));
        std::wstring env = environment_block(command);

        // The child starts suspended inside a job, so everything it starts
        // belongs to the job too and the time limit can end the whole tree.
        const win::UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = nullptr;
        si.hStdOutput = out_write.get();
        si.hStdError = err_write.get();
        PROCESS_INFORMATION pi{};
        // No console window flashes up for the child.
        const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                       CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED,
                                       env.data(), nullptr, &si, &pi);
        // Only the child holds the write ends now, so the pipes end with it.
        out_write.reset();
        err_write.reset();
        if (!ok) {
            result.error = "CreateProcess: " + win::error_text(GetLastError());
            return result;
        }
        const win::UniqueHandle process(pi.hProcess), thread(pi.hThread);
        // Without a job (none could be made or joined) only the child itself can be ended.
        const bool in_job = job && AssignProcessToJobObject(job.get(), process.get());
        ResumeThread(thread.get());
        result.started = true;
        result.pid = static_cast<int>(pi.dwProcessId);

        std::string raw_out, raw_err;
        const auto deadline = clock::now() + time_limit;
        bool out_open = true, err_open = true, exited = false;
        for (;;) {
            if (out_open) out_open = drain(out_read.get(), raw_out);
            if (err_open) err_open = drain(err_read.get(), raw_err);
            if (exited) break;  // what the child wrote before it ended is read
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
            if (left <= 0) break;
            if (stop && stop->load()) {
                result.stopped = true;
                break;
            }
            // Anonymous pipes cannot be waited on; they are looked at every 10 ms.
            exited = WaitForSingleObject(process.get(), static_cast<DWORD>(std::min<long long>(left, 10))) == WAIT_OBJECT_0;
        }

        if (exited) {
            DWORD code = 0;
            GetExitCodeProcess(process.get(), &code);
            result.exited = true;
            result.exit_code = static_cast<int>(code);
        } else {
            result.timed_out = !result.stopped;
            if (in_job) TerminateJobObject(job.get(), 1);
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), INFINITE);
        }
        result.output = oem_to_utf8(raw_out);
        result.error_output = oem_to_utf8(raw_err);
        return result;
    }
};

}  // namespace

std::shared_ptr<ProcessRunner> default_process_runner() { return std::make_shared<WindowsProcessRunner>(); }

}  // namespace quiva
