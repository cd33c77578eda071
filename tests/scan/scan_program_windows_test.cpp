// quiva-scan.exe as a Windows user starts it: a folder named beyond the ANSI
// code page, a drive-relative path, output read back as UTF-8.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// The first call only measures and the second converts. The length is passed explicitly, so no
// terminating null is counted or stored in the result.
std::wstring widen(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// u8string returns std::string in C++17 and std::u8string in C++20; copying through iterators
// compiles with both and keeps the bytes as they are.
std::string utf8(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

struct ScanRun {
    // Starts as a failure, so a pipe or process that could not be created does not look like a
    // successful run.
    DWORD code = 1;
    std::string out;
};

// Runs quiva-scan.exe with one argument in `folder`, its output through a pipe.
ScanRun scan(const std::wstring& argument, const fs::path& folder) {
    // The child can use the pipe only if its handle is inheritable. This applies to both ends, so
    // the read end is taken out again below.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    ScanRun run;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return run;
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = write_end;
    start.hStdError = write_end;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // Quoted because either part may contain spaces. CreateProcessW may write into the command
    // line, so it must be a modifiable buffer and not a literal.
    std::wstring command = L"\"" + widen(QUIVA_SCAN_PROGRAM) + L"\" \"" + argument + L"\"";
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        folder.c_str(), &start, &process);
    // The parent's copy must be closed before reading: ReadFile reports the end only when no write
    // handle is left, and the loop below would otherwise wait forever.
    CloseHandle(write_end);
    if (started) {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0) run.out.append(buffer, n);
        // Waiting comes after the pipe is drained. In the other order a child with more output
        // than the pipe holds would block on its write while the parent waits for it.
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &run.code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(read_end);
    return run;
}

class ScanProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root = fs::temp_directory_path() / ("quiva-scan-program-" + std::to_string(random()));
        ASSERT_TRUE(fs::create_directory(root));
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a leftover that cannot be removed
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

}  // namespace

TEST_F(ScanProgram, TakesANameBeyondTheAnsiCodePageAndPrintsItAsUtf8) {
    const fs::path folder = root / fs::path(u8"中文目录 😀");
    fs::create_directory(folder);
    std::ofstream(folder / fs::path(u8"文件.txt"), std::ios::binary) << "12345";
    const ScanRun run = scan(folder.wstring(), root);
    EXPECT_EQ(run.code, 0u) << run.out;
    // The path as Windows writes it: single backslashes, the name in UTF-8.
    EXPECT_NE(run.out.find("path: " + utf8(folder) + "\r\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("文件.txt"), std::string::npos) << run.out;
}

// "Q:" names drive Q:'s current folder; the scan lists that folder, not the
// drive's root. The drive is the scratch one scripts/test-windows maps.
TEST_F(ScanProgram, ABareDriveLetterScansThatDrivesCurrentFolder) {
    wchar_t drive[8] = {};
    // On success the return value is the length without the null, so 2 fits a letter and a colon.
    // An unset variable gives 0 and skips the test.
    if (GetEnvironmentVariableW(L"QUIVA_TEST_DRIVE", drive, 8) != 2)
        GTEST_SKIP() << "QUIVA_TEST_DRIVE names no scratch drive";
    const fs::path top = fs::path(std::wstring(drive) + L"\\scan-program-" + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(top / "here");
    std::ofstream(top / "here" / "only-here.txt", std::ios::binary) << "x";
    std::ofstream(top / "at-the-top.txt", std::ios::binary) << "x";
    // The child starts in top\here, which makes that the drive's current folder, while the
    // argument is only the letter and the colon.
    const ScanRun run = scan(drive, top / "here");
    std::error_code ec;
    fs::remove_all(top, ec);
    EXPECT_EQ(run.code, 0u) << run.out;
    EXPECT_NE(run.out.find("only-here.txt"), std::string::npos) << run.out;
    // The name of "top" would be listed if the scan had started at the drive's root.
    EXPECT_EQ(run.out.find("scan-program-"), std::string::npos) << run.out;
}

// Windows reads long-path support and the UTF-8 code page from the manifest.
TEST(ScanProgramManifest, AsksForLongPathsAndTheUtf8CodePage) {
    // Loaded as data only: the program's resources can be read without running its code.
    HMODULE program = LoadLibraryExW(widen(QUIVA_SCAN_PROGRAM).c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr);
    std::string manifest;
    if (HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        // The resource lies inside the mapped module, so it is copied before FreeLibrary. If none
        // is found the string stays empty and the checks below fail.
        const char* bytes = static_cast<const char*>(LockResource(LoadResource(program, found)));
        if (bytes) manifest.assign(bytes, SizeofResource(program, found));
    }
    FreeLibrary(program);
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<"),
              std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find(">UTF-8</activeCodePage>"), std::string::npos) << manifest;
}

// "dir." beside "dir": the scan measures the folder it names, not its twin.
TEST_F(ScanProgram, AFolderWithATrailingDotIsScannedItself) {
    const std::wstring exact = L"\\\\?\\" + root.wstring();
    ASSERT_TRUE(CreateDirectoryW((exact + L"\\dir").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((exact + L"\\dir.").c_str(), nullptr));
    for (const wchar_t* name : {L"\\dir\\plain.txt", L"\\dir.\\odd.txt"}) {
        HANDLE h = CreateFileW((exact + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }
    const ScanRun run = scan(root.wstring() + L"\\dir.", root);
    EXPECT_EQ(run.code, 0u) << run.out;
    // Each folder holds a different file, so the listing tells which of the two was opened.
    EXPECT_NE(run.out.find("odd.txt"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("plain.txt"), std::string::npos) << run.out;
    // The plain file calls of the teardown cannot reach "dir.": removed here.
    DeleteFileW((exact + L"\\dir.\\odd.txt").c_str());
    RemoveDirectoryW((exact + L"\\dir.").c_str());
}
