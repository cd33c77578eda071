// The system drive is the one Windows runs from, in whatever case it is named.
#include "platform/storage_query.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

TEST(WindowsSystemDrive, IsTheDriveOfTheWindowsFolder) {
    wchar_t folder[MAX_PATH + 1] = {};
    // The returned length leaves out the terminator, and 0 means failure. More than 2 characters
    // leaves room for a drive such as "C:\", so the first one is its letter.
    ASSERT_GT(GetSystemWindowsDirectoryW(folder, MAX_PATH + 1), 2u);
    const char letter = static_cast<char>(folder[0]);
    // ASCII cases differ in bit 0x20: 'C' is 0x43, setting the bit gives 0x63, 'c', and clearing
    // it gives 'C' again.
    const char lower = static_cast<char>(letter | 0x20), upper = static_cast<char>(letter & ~0x20);
    // Picks a letter that cannot be the system drive, even when Windows runs from D.
    const char other = upper == 'D' ? 'E' : 'D';
    auto storage = quiva::default_storage_query();
    const std::string named[] = {{upper, ':', '\\'}, {lower, ':', '\\'}, {lower, ':'}};
    for (const std::string& drive : named)
        EXPECT_TRUE(storage->is_system_drive(drive)) << drive;
    for (const std::string& drive : {std::string{other, ':', '\\'}, std::string{}, std::string("\\\\server\\share")})
        EXPECT_FALSE(storage->is_system_drive(drive)) << drive;
}
