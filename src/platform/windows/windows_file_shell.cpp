#include "platform/file_shell.h"
#include "platform/windows/windows_com.h"
#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_recycle_sink.h"
#include "platform/windows/windows_text.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>


namespace quiva {

namespace {

RecycleOutcome failure(std::string error) {
    RecycleOutcome outcome;
    outcome.kind = RecycleOutcome::Kind::failure;
    outcome.error = std::move(error);
    return outcome;
}

RecycleOutcome failure(HRESULT code) { return failure(win::error_text(static_cast<DWORD>(code))); }

// The file-system path a shell item stands for; empty when it has none.
std::string file_system_path(IShellItem* item) {
    wchar_t* name = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) || !name) return {};
    const std::string path = win::narrow(name);
    CoTaskMemFree(name);
    return win::absolute_path(path);
}

// Names compared as NTFS does: case ignored, nothing else.
bool same_path(const std::string& a, const std::string& b) {
    const std::wstring wa = win::widen(a), wb = win::widen(b);
    return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                                TRUE) == CSTR_EQUAL;
}

// The shell item of exactly this entry. The shell's own parsing may drop a
// trailing dot or space, so an item standing for another path is refused.
win::ComRef<IShellItem> exact_item(const std::string& absolute, HRESULT& hr) {
    for (const std::wstring& name : {win::extended_path(absolute), win::widen(absolute)}) {
        win::ComRef<IShellItem> item;
        hr = SHCreateItemFromParsingName(name.c_str(), nullptr, IID_PPV_ARGS(item.put()));
        if (FAILED(hr)) continue;
        if (same_path(file_system_path(item.get()), absolute)) return item;
        hr = HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    }
    return {};
}

// One recycle through IFileOperation on the calling thread, which is in a
// single-threaded apartment. Recycled only: the sink vetoes any delete the bin
// would not keep, and success needs the item the bin made for it.
RecycleOutcome recycle_in_apartment(const std::string& absolute) {
    HRESULT hr = S_OK;
    const win::ComRef<IShellItem> item = exact_item(absolute, hr);
    if (!item) return failure(hr);
    win::ComRef<IFileOperation> operation;
    hr = CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(operation.put()));
    if (FAILED(hr)) return failure(hr);
    const win::ComRef<win::RecycleOnlySink> sink(new win::RecycleOnlySink());
    hr = operation->SetOperationFlags(FOF_ALLOWUNDO | FOFX_RECYCLEONDELETE | FOF_NOCONFIRMATION | FOF_SILENT |
                                      FOF_NOERRORUI | FOFX_EARLYFAILURE);
    if (SUCCEEDED(hr)) hr = operation->DeleteItem(item.get(), sink.get());
    if (SUCCEEDED(hr)) hr = operation->PerformOperations();
    BOOL aborted = FALSE;
    if (SUCCEEDED(hr)) operation->GetAnyOperationsAborted(&aborted);
    const win::RecycleReport report = sink->report();

    if (report.vetoed) return failure(win::kBinRefused);
    if (FAILED(hr)) return failure(hr);
    if (FAILED(report.result)) return failure(report.result);
    if (aborted || !report.in_bin) return failure(win::kBinRefused);
    return {};
}

// The recycle bin through IFileOperation, and the small shell icon.
class WindowsFileShell : public FileShell {
public:
    RecycleOutcome move_to_recycle_bin(const std::string& absolute_path) override {
        const std::string path = win::absolute_path(absolute_path);
        // A thread and apartment of its own, so the apartment the shell needs
        // never clashes with the caller's.
        Outcome<RecycleOutcome> outcome = win::in_com_apartment(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE,
                                                                [&] { return recycle_in_apartment(path); });
        if (!outcome) return failure(outcome.error());
        return *std::move(outcome);
    }

    std::optional<ShellIcon> small_icon(const std::string& path) override {
        SHFILEINFOW info{};
        const DWORD_PTR result =
            SHGetFileInfoW(win::widen(win::absolute_path(path)).c_str(), 0, &info, sizeof(info),
                           SHGFI_ICON | SHGFI_SMALLICON);
        if (result == 0 || info.hIcon == nullptr) return std::nullopt;
        return reinterpret_cast<ShellIcon>(info.hIcon);
    }
};

}  // namespace

std::shared_ptr<FileShell> default_file_shell() { return std::make_shared<WindowsFileShell>(); }

}  // namespace quiva
