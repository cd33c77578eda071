// The places no delete may take, by the path rules of both systems: pure,
// so the Windows rules run on Linux and the Linux rules under Wine.
#include "engines/fileops/delete_refusal.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using quiva::RefusedPlace;

namespace {

// A path and the reason its delete is refused; an empty expected means the delete may go ahead.
struct Case {
    const char* path;
    std::optional<RefusedPlace> expected;
};

}  // namespace

TEST(DeleteRefusalRules, PosixRootHomeAndSystemFoldersButNothingInsideThem) {
    // Paths are compared after being resolved, so a trailing slash or "docs/.." still gives the
    // home. They are compared by whole names: "/home/annex" begins with the text "/home/ann" but
    // is another folder.
    const std::vector<Case> cases = {
        {"/", RefusedPlace::root},
        {"//", RefusedPlace::root},
        {"/home/ann", RefusedPlace::home},
        {"/home/ann/", RefusedPlace::home},
        {"/home/ann/docs/..", RefusedPlace::home},
        {"/home", RefusedPlace::home},  // holds the home
        {"/home/ann/docs", std::nullopt},
        {"/home/annex", std::nullopt},
        {"/home/bob", std::nullopt},
        {"/usr", RefusedPlace::system_folder},
        {"/etc", RefusedPlace::system_folder},
        {"/var", RefusedPlace::system_folder},
        {"/usr/share/doc", std::nullopt},
        {"/var/tmp/old", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quiva::refused_place(c.path, quiva::linux_path_rules(), "/home/ann", nullptr), c.expected) << c.path;
    // With no home known, the same path is an ordinary folder and is not refused.
    EXPECT_EQ(quiva::refused_place("/home/ann", quiva::linux_path_rules(), "", nullptr), std::nullopt);
}

TEST(DeleteRefusalRules, WindowsDrivesSharesProfileAndSystemFoldersCaseIgnored) {
    // Answers for SystemRoot alone. The Program Files cases therefore show that those folders are
    // refused even when no variable names them.
    const quiva::EnvLookup env = [](const std::string& name) -> std::optional<std::string> {
        if (name == "SystemRoot") return std::string("C:\\Windows");
        return std::nullopt;
    };
    // Slash direction, letter case and the "\\?\" prefix must not change the answer. A share
    // counts as a root, while a folder inside it does not, and a system folder is refused itself
    // but not what lies inside it.
    const std::vector<Case> cases = {
        {"C:\\", RefusedPlace::root},
        {"d:/", RefusedPlace::root},
        {"\\\\server\\share", RefusedPlace::root},
        {"\\\\server\\share\\", RefusedPlace::root},
        {"\\\\?\\D:\\", RefusedPlace::root},
        {"\\\\?\\UNC\\server\\share", RefusedPlace::root},
        {"\\\\server\\share\\data", std::nullopt},
        {"C:\\Users\\Ann", RefusedPlace::home},
        {"c:\\users\\ann\\", RefusedPlace::home},
        {"\\\\?\\C:\\Users\\Ann", RefusedPlace::home},
        {"C:\\Users", RefusedPlace::home},
        {"C:\\Users\\Ann\\Documents", std::nullopt},
        {"C:\\Users\\Annex", std::nullopt},
        {"C:\\WINDOWS", RefusedPlace::system_folder},
        {"C:\\Program Files", RefusedPlace::system_folder},
        {"c:\\program files (x86)\\", RefusedPlace::system_folder},
        {"C:\\Windows\\Temp\\x", std::nullopt},
        {"C:\\Program Files\\App", std::nullopt},
        {"D:\\Data", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quiva::refused_place(c.path, quiva::windows_path_rules(), "C:\\Users\\Ann", env), c.expected) << c.path;
}
