// The one absolute path each Windows file call is given, as text.
#include "platform/windows/windows_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using quiva::win::absolute_path;
using quiva::win::extended_path;

namespace {

// The first call only measures and the second fills the buffer. The explicit length keeps a
// terminating NUL out of the count, so the result compares equal to a plain wide string.
std::wstring wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

}  // namespace

TEST(WindowsExactPaths, AbsolutePathsKeepTrailingDotsAndSpacesAndTakeTheExactForm) {
    // Slashes become backslashes, "." and ".." are folded, and a trailing separator goes except at
    // a drive root. A share gains the UNC form, and paths already in the exact form come back
    // unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\data\\report.", "\\\\?\\C:\\data\\report."},
        {"C:\\data\\notes ", "\\\\?\\C:\\data\\notes "},
        {"C:/data/dir./x", "\\\\?\\C:\\data\\dir.\\x"},
        {"C:\\data\\sub\\..\\报告", "\\\\?\\C:\\data\\报告"},
        {"C:\\data\\.\\x\\", "\\\\?\\C:\\data\\x"},
        {"C:\\", "\\\\?\\C:\\"},
        {"\\\\server\\share\\dir.\\x ", "\\\\?\\UNC\\server\\share\\dir.\\x "},
        {"\\\\?\\C:\\data\\report.", "\\\\?\\C:\\data\\report."},
        {"\\\\?\\UNC\\server\\share\\x", "\\\\?\\UNC\\server\\share\\x"},
        {"\\\\?\\Volume{0b7a}\\dir.\\x", "\\\\?\\Volume{0b7a}\\dir.\\x"},
    };
    for (const auto& [given, exact] : cases) EXPECT_EQ(extended_path(given), wide(exact)) << given;
}

TEST(WindowsExactPaths, RelativeAndDriveRelativePathsResolveAgainstTheirOwnCurrentFolder) {
    wchar_t old_folder[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, old_folder);
    wchar_t windows[MAX_PATH + 1] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
    ASSERT_TRUE(SetCurrentDirectoryW(windows));
    // The result serves as the base for the expectations below, so they hold wherever Windows is
    // installed.
    const std::string cwd = absolute_path(".");
    // A drive other than the current one, with its own current folder.
    const wchar_t other = towupper(windows[0]) == L'Q' ? L'R' : L'Q';
    const std::wstring variable = {L'=', other, L':'};
    SetEnvironmentVariableW(variable.c_str(), (std::wstring{other} + L":\\work\\sub").c_str());
    const std::string q(1, static_cast<char>(other));

    EXPECT_EQ(absolute_path("x."), cwd + "\\x.");
    // With a current folder of C:\Windows this expects "C:\y " with its space kept, and the next
    // line expects "C:\top.".
    EXPECT_EQ(absolute_path("..\\y "), cwd.substr(0, cwd.rfind('\\')) + "\\y ");
    EXPECT_EQ(absolute_path("\\top."), cwd.substr(0, 2) + "\\top.");
    EXPECT_EQ(absolute_path(q + ":"), q + ":\\work\\sub");
    EXPECT_EQ(absolute_path(q + ":foo."), q + ":\\work\\sub\\foo.");
    // The parent step starts from the drive's own folder: Q:\work\sub goes up to Q:\work, then
    // down to "z".
    EXPECT_EQ(absolute_path(q + ":..\\z"), q + ":\\work\\z");

    // The folder and the variable belong to the whole process and would leak into later tests. The
    // checks above use EXPECT rather than ASSERT, so a failed one still reaches this cleanup.
    SetEnvironmentVariableW(variable.c_str(), nullptr);
    SetCurrentDirectoryW(old_folder);
}
