/*
 * Feeds tables of folder names to direct_deletion_refusal and compares the reason it gives, or the
 * lack of one, with the expected text. Each test first builds a guard, from literal POSIX values,
 * from this user's HOME or from a Windows variable lookup, and two of the three then hand it to
 * `check` with their rows. The rows mark the border between a shared folder, which is refused, and
 * a program's own folder inside it, which is accepted.
 */
#include "platform/uninstall_guard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

using quiva::direct_deletion_refusal;

struct Case {
    const char* folder;
    const char* refusal;  // nullptr: accepted
};

// Uses non-fatal checks, so one wrong row does not hide the ones after it, and streams the folder
// because the line number is the same for every row.
void check(const quiva::DeletionGuard& guard, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        const auto refusal = direct_deletion_refusal(c.folder, guard);
        if (c.refusal == nullptr) {
            EXPECT_FALSE(refusal) << c.folder << " refused as " << refusal.value_or("");
        } else {
            // The placeholder makes a wrongly accepted folder show up as a readable mismatch
            // instead of reading an empty optional.
            EXPECT_EQ(refusal.value_or("(accepted)"), c.refusal) << c.folder;
        }
    }
}

// These five texts are compared in full with what the guard returns, so a change of wording there
// has to be made here too.
const char* const kRoot = "文件系统或驱动器的根目录";
const char* const kHome = "用户主目录或其中的文件夹";
const char* const kBinaries = "共享的程序目录";
const char* const kSystem = "系统目录";
const char* const kRelative = "不完整的路径";

// Rows with ".." show that paths are resolved before they are judged: "/opt/.." becomes "/" and is
// refused, while "/opt/quiva/../quiva-3" becomes "/opt/quiva-3" and is accepted. The more exact
// reason wins: "/home/alice/.local/bin" lies in the home folder but is reported as a program
// directory.
TEST(DirectDeletionGuard, PosixFoldersThatAreNotTheProgramsOwnAreRefused) {
    const auto guard = quiva::posix_deletion_guard("/home/alice", {"/", "/media/usb stick", "/proc"}, "/tmp");
    check(guard, {
                     {"/", kRoot},
                     {"//", kRoot},
                     {"/opt/..", kRoot},
                     {"/media/usb stick", kRoot},
                     {"/home/alice", kHome},
                     {"/home/alice/", kHome},
                     {"/home/alice/Downloads", kHome},
                     {"/home/alice/.local", kHome},
                     {"/home/bob", kHome},
                     {"/home", kHome},
                     {"/usr/bin", kBinaries},
                     {"/usr/local/bin", kBinaries},
                     {"/home/alice/.local/bin", kBinaries},
                     {"/usr", kSystem},
                     {"/usr/local", kSystem},
                     {"/etc/quiva", kSystem},
                     {"/proc/self", kSystem},
                     {"/var", kSystem},
                     {"/tmp", kSystem},
                     {"/opt", kSystem},
                     {"build", kRelative},
                     {"", kRelative},
                     {"/opt/quiva", nullptr},
                     {"/opt/quiva/../quiva-3", nullptr},
                     {"/usr/local/lib/quiva", nullptr},
                     {"/home/alice/Apps/QUIVA", nullptr},
                     {"/media/usb stick/QUIVA", nullptr},
                 });
}

TEST(DirectDeletionGuard, RefusesThisUsersHomeAndDownloads) {
    const char* home = std::getenv("HOME");
    // Fatal, because a null HOME must not reach the std::string constructions below.
    ASSERT_NE(home, nullptr);
    const auto guard = quiva::posix_deletion_guard(home, {"/"}, "/tmp");
    EXPECT_EQ(direct_deletion_refusal(home, guard).value_or(""), kHome);
    EXPECT_EQ(direct_deletion_refusal(std::string(home) + "/Downloads", guard).value_or(""), kHome);
    EXPECT_FALSE(direct_deletion_refusal(std::string(home) + "/Apps/QUIVA", guard));
}

// Drive letters and names match in any case and with either slash. A share such as
// "\\server\share" counts as a root, and "C:QUIVA" as incomplete because it depends on the current
// folder of drive C.
TEST(DirectDeletionGuard, WindowsFoldersThatAreNotTheProgramsOwnAreRefused) {
    // No variable for Program Files or ProgramData is given, yet the rows expect both to be
    // refused, so those refusals must hold when the lookup finds nothing.
    const std::map<std::string, std::string> vars = {
        {"USERPROFILE", "C:\\Users\\Bob"},
        {"SystemRoot", "C:\\WINDOWS"},
        {"TEMP", "C:\\Users\\Bob\\AppData\\Local\\Temp"},
    };
    const auto guard = quiva::windows_deletion_guard([&](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    check(guard, {
                     {"C:\\", kRoot},
                     {"C:", kRoot},
                     {"c:/", kRoot},
                     {"D:\\", kRoot},
                     {"\\\\server\\share", kRoot},
                     {"\\\\?\\C:\\", kRoot},
                     {"C:\\Windows", kSystem},
                     {"c:\\windows\\System32", kSystem},
                     {"C:\\Program Files", kSystem},
                     {"C:\\Program Files (x86)", kSystem},
                     {"C:\\ProgramData", kSystem},
                     {"C:\\Users\\Bob\\AppData\\Local\\Programs", kSystem},
                     {"C:\\Users\\Bob\\AppData\\Local\\Temp", kSystem},
                     {"C:\\Users\\Bob", kHome},
                     {"c:\\users\\bob\\Downloads", kHome},
                     {"C:\\Users\\Alice", kHome},
                     {"C:\\Users", kHome},
                     {"C:\\Tools\\bin", kBinaries},
                     {"QUIVA", kRelative},
                     {"C:QUIVA", kRelative},
                     {"C:\\Program Files\\QUIVA", nullptr},
                     {"C:/Program Files/QUIVA/", nullptr},
                     {"D:\\Tools\\QUIVA", nullptr},
                     {"C:\\Users\\Bob\\AppData\\Local\\Programs\\QUIVA", nullptr},
                     {"\\\\server\\share\\QUIVA", nullptr},
                 });
}

}  // namespace
