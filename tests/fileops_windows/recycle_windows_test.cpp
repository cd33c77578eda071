// The recycle bin on Windows: an item goes into the bin or stays where it was;
// never deleted outright, never the neighbour a bent name would reach.
#include "engines/fileops/file_operations.h"
#include "fileops_windows/windows_sandbox.h"
#include "platform/windows/windows_recycle_sink.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>

using quiva::FileOperations;
using quiva::OperationResult;
using winbox::exists;

namespace {

bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::int64_t recycle_bin_items() {
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    return SUCCEEDED(SHQueryRecycleBinW(nullptr, &info)) ? info.i64NumItems : -1;
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

TEST(WindowsRecycle, TheSinkLetsThroughOnlyDeletesThatRecycle) {
    auto* sink = new quiva::win::RecycleOnlySink();
    EXPECT_EQ(sink->PreDeleteItem(TSF_DELETE_RECYCLE_IF_POSSIBLE, nullptr), S_OK);
    EXPECT_FALSE(sink->report().vetoed);
    // Without the flag the shell would delete for good: stopped.
    EXPECT_EQ(sink->PreDeleteItem(0, nullptr), E_ABORT);
    EXPECT_TRUE(sink->report().vetoed);
    // Gone without an item in the bin is no recycle.
    sink->PostDeleteItem(0, nullptr, S_OK, nullptr);
    EXPECT_FALSE(sink->report().in_bin);
    sink->Release();
}

// Each outcome keeps the data: in the bin and gone from its folder, or
// refused with the reason and still in place. The plain twin is never touched.
TEST(WindowsRecycle, AnOddNameGoesToTheBinOrStaysAndItsTwinStays) {
    const std::pair<const char*, const char*> twins[] = {{"report", "report."}, {"notes", "notes "}};
    for (const auto& [plain, odd] : twins) {
        const std::string dir = winbox::fresh_dir("recycle");
        winbox::make_file(dir + "\\" + plain, "plain");
        winbox::make_file(dir + "\\" + odd, "odd");
        const OperationResult result = FileOperations().move_to_recycle_bin(dir + "\\" + odd);
        EXPECT_EQ(winbox::read_file(dir + "\\" + plain), "plain") << odd;
        if (result.first) {
            EXPECT_EQ(result.second, "已移动到回收站");
            EXPECT_FALSE(exists(dir + "\\" + odd)) << odd;
        } else {
            EXPECT_TRUE(starts_with(result.second, "移动到回收站失败: ")) << result.second;
            EXPECT_GT(result.second.size(), std::string("移动到回收站失败: ").size()) << "no reason given";
            EXPECT_EQ(winbox::read_file(dir + "\\" + odd), "odd") << odd;
        }
    }
}

TEST(WindowsRecycle, AFileWithANameBeyondAsciiLandsInTheBin) {
    const std::string dir = winbox::fresh_dir("recycle-ok");
    const std::string file = dir + "\\回收 ü.txt";
    winbox::make_file(file, "data");
    const std::int64_t before = recycle_bin_items();
    const OperationResult result = FileOperations().move_to_recycle_bin(file);
    if (!result.first && running_under_wine()) {
        // Wine's IFileOperation deletes nothing (E_NOTIMPL): the file must stay.
        EXPECT_EQ(winbox::read_file(file), "data");
        GTEST_SKIP() << "Wine has no IFileOperation recycle: " << result.second;
    }
    EXPECT_EQ(result, OperationResult(true, "已移动到回收站"));
    EXPECT_FALSE(exists(file));
    EXPECT_GT(recycle_bin_items(), before);
}
