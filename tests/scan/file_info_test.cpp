/*
 * Checks the scan result tree and the path rules it relies on. Nodes are shared pointers, so a
 * test can hold a branch while it is pruned from the tree and see what remains. Removal compares
 * path text exactly, whereas find_node first normalises the wanted path by the Linux or Windows
 * rules. The last test repeats building, finding, pruning and freeing on a very deep chain, where
 * recursion would run out of stack.
 */
#include "engines/scan/file_info.h"
#include "platform/path_rules.h"

#include "small_stack.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using quiva::FileInfo;
using quiva::FileInfoPtr;
using quiva::make_file_info;

namespace {

// /r: a (dir: x, y (dir: x)), b, x — the name "x" occurs on several levels.
FileInfoPtr sample_tree() {
    // Folder sizes are the sums of their contents: y is 10, a is 20 + 10 = 30, and r is 30 + 20 +
    // 10 = 60. Within a, the file x comes first and y second, which the tests rely on when they
    // use children[1].
    auto root = make_file_info("r", "/r", 60, true);
    auto a = make_file_info("a", "/r/a", 30, true);
    auto y = make_file_info("y", "/r/a/y", 10, true);
    y->children.push_back(make_file_info("x", "/r/a/y/x", 10, false));
    a->children.push_back(make_file_info("x", "/r/a/x", 20, false));
    a->children.push_back(y);
    root->children.push_back(a);
    root->children.push_back(make_file_info("b", "/r/b", 20, false));
    root->children.push_back(make_file_info("x", "/r/x", 10, false));
    return root;
}

}  // namespace

TEST(FileInfo, FieldsTextFormAndOwnChildren) {
    FileInfo dir("Windows", "C:\\Windows", 42, true);
    FileInfo file(std::string("a\nb"), "/t/a\nb", 7, false);
    EXPECT_EQ(dir.name(), "Windows");
    EXPECT_EQ(dir.path(), "C:\\Windows");
    EXPECT_EQ(dir.to_string(), "FileInfo(name='Windows', path='C:\\Windows', size=42, is_directory=True, children=0)");
    // The text form does not escape anything: the line break in the name appears as a real one.
    EXPECT_EQ(file.to_string(), "FileInfo(name='a\nb', path='/t/a\nb', size=7, is_directory=False, children=0)");
    dir.children.push_back(make_file_info("x", "C:\\Windows\\x", 1, false));
    EXPECT_TRUE(file.children.empty());  // never a shared default sequence
    // The last 11 characters are exactly "children=1)", so the count follows the current children.
    EXPECT_EQ(dir.to_string().substr(dir.to_string().size() - 11), "children=1)");
}

TEST(FileInfo, PathsKeepExactBytesWhetherSharedOrOwn) {
    // The bytes ff and fe are not valid UTF-8, so any conversion on the way would change the name.
    const std::string odd = std::string("bad\xff\xfe-name");
    auto prefix = std::make_shared<const std::string>("/t/dir/");
    // This form takes a shared folder prefix that already ends in a separator. The path is the
    // prefix followed directly by the name.
    FileInfo shared(prefix, odd, 3, false);
    EXPECT_EQ(shared.name(), odd);
    EXPECT_EQ(shared.path(), "/t/dir/" + odd);
    EXPECT_TRUE(shared.path_equals("/t/dir/" + odd));
    EXPECT_FALSE(shared.path_equals("/t/dir/bad"));

    // A name that is not the tail of the path (a drive root) keeps both as given.
    FileInfo root("C:\\", "C:\\", 0, true);
    EXPECT_EQ(root.name(), "C:\\");
    EXPECT_EQ(root.path(), "C:\\");
    FileInfo other("label", "/mnt/x", 0, true);
    EXPECT_EQ(other.name(), "label");
    EXPECT_EQ(other.path(), "/mnt/x");
    // The name is no part of this path, so renaming leaves the path alone. set_path replaces it
    // separately.
    other.set_name("y");
    EXPECT_EQ(other.path(), "/mnt/x");
    other.set_path("/q/y");
    EXPECT_EQ(other.path(), "/q/y");
}

TEST(FileInfoPrune, RemovesEveryMatchInTheWholeTreeWithoutChangingSizes) {
    auto root = sample_tree();
    FileInfoPtr held_a = root->children[0];
    EXPECT_EQ(quiva::remove_path_from_tree(root, "/r/a/y/x"), 1u);
    // held_a points to the same node as the tree, so the removal is visible through it. The other
    // files named x have different paths and stay.
    EXPECT_TRUE(held_a->children[1]->children.empty());
    EXPECT_EQ(held_a->children[1]->size, 10u);  // sizes stay
    EXPECT_EQ(root->size, 60u);

    // Removing a folder drops its subtree from the tree; a holder keeps it whole.
    FileInfoPtr held_y = held_a->children[1];
    // One match is counted for the folder, not one for each entry below it. held_a still owns the
    // branch, so its children outlive the removal.
    EXPECT_EQ(quiva::remove_path_from_tree(root, "/r/a"), 1u);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(held_a->children.size(), 2u);
    EXPECT_EQ(held_y->path(), "/r/a/y");
    EXPECT_EQ(quiva::remove_path_from_tree(root, "/r/none"), 0u);
    EXPECT_EQ(quiva::remove_path_from_tree(nullptr, "/r"), 0u);
}

TEST(FileInfoPrune, OneLevelRemovalComparesExactText) {
    auto root = sample_tree();
    root->children.push_back(make_file_info("b", "/r/b", 5, false));  // a second entry, same path
    // Neither a difference in case nor a doubled slash matches here, as nothing is normalised.
    // Callers must pass the path just as the node stores it.
    EXPECT_EQ(quiva::remove_children_with_path(*root, "/r/B"), 0u);
    EXPECT_EQ(quiva::remove_children_with_path(*root, "/r//b"), 0u);
    // Both entries with this path go in one call, and the return value counts them.
    EXPECT_EQ(quiva::remove_children_with_path(*root, "/r/b"), 2u);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0]->name(), "a");  // order of the rest kept
    EXPECT_EQ(root->children[1]->name(), "x");
}

TEST(FileInfoFind, NormalisesLinuxPathsAndIsCaseSensitive) {
    auto root = sample_tree();
    const auto rules = quiva::linux_path_rules();
    EXPECT_EQ(quiva::find_node(root, "/r/", rules), root);
    // The doubled slash, the dot and the step up through y all cancel out, which leaves /r/a/y/x.
    EXPECT_EQ(quiva::find_node(root, "//r/./a/y/../y/x", rules)->path(), "/r/a/y/x");
    EXPECT_EQ(quiva::find_node(root, "/r/a/x", rules)->size, 20u);
    EXPECT_EQ(quiva::find_node(root, "/R/a", rules), nullptr);
    EXPECT_EQ(quiva::find_node(root, "/r/b/x", rules), nullptr);  // files are not descended
    EXPECT_EQ(quiva::find_node(nullptr, "/r", rules), nullptr);
}

TEST(FileInfoFind, WindowsRulesIgnoreCaseAndUnifySeparators) {
    auto root = make_file_info("C:\\", "C:\\", 5, true);
    auto win = make_file_info("Windows", "C:\\Windows", 5, true);
    win->children.push_back(make_file_info("System32", "C:\\Windows\\System32", 5, true));
    root->children.push_back(win);
    const auto rules = quiva::windows_path_rules();
    EXPECT_EQ(quiva::find_node(root, "c:/windows/system32/", rules)->name(), "System32");
    // A drive without its separator is not the drive root: "C:" does not match the stored "C:\\".
    EXPECT_EQ(quiva::find_node(root, "C:", rules), nullptr);
    EXPECT_EQ(quiva::find_node(root, "c:\\", rules), root);
    // Compares pointers, so the very node in the tree must come back and not a copy of it.
    EXPECT_EQ(quiva::find_node(root, "C:\\Windows\\..\\Windows", rules), win);
}

TEST(PathRules, JoinNameCountAndNormalForm) {
    const auto lx = quiva::linux_path_rules();
    const auto win = quiva::windows_path_rules();
    EXPECT_EQ(quiva::join_path("/", "home", lx), "/home");
    // A separator is added only if the folder does not end in one, which is why "/" and "C:\\" do
    // not get a second.
    EXPECT_EQ(quiva::join_path("/tmp", "x", lx), "/tmp/x");
    EXPECT_EQ(quiva::join_path("C:\\", "Windows", win), "C:\\Windows");
    EXPECT_EQ(quiva::join_path("C:\\Windows", "System32", win), "C:\\Windows\\System32");

    struct NameCase {
        const char* path;
        const char* name;
        bool windows;
    };
    // When no text follows the last separator, as in "/tmp/x/", the whole path serves as the name.
    // Roots therefore never get an empty name.
    for (const NameCase& c : {NameCase{"/", "/", false}, NameCase{"/tmp/x", "x", false},
                              NameCase{"/tmp/x/", "/tmp/x/", false}, NameCase{"C:\\", "C:\\", true},
                              NameCase{"C:\\Windows", "Windows", true}, NameCase{"D:", "D:", true}}) {
        EXPECT_EQ(quiva::directory_name(c.path, c.windows ? win : lx), c.name) << c.path;
    }
    EXPECT_EQ(quiva::separator_count("/a/b/c", lx), 3u);
    EXPECT_EQ(quiva::separator_count("C:\\a\\b", win), 2u);

    EXPECT_EQ(quiva::normalise_path("/a//b/./c/../", lx), "/a/b");
    // Stepping up from the root stays at the root, while a relative path that cancels out
    // completely becomes a dot.
    EXPECT_EQ(quiva::normalise_path("/..", lx), "/");
    EXPECT_EQ(quiva::normalise_path("a/..", lx), ".");
    // The Windows form turns slashes into backslashes and lowers the case, so it suits comparison
    // rather than display.
    EXPECT_EQ(quiva::normalise_path("C:/Dir//Sub/..", win), "c:\\dir");
    EXPECT_EQ(quiva::normalise_path("C:\\", win), "c:\\");
}

// Going up from a folder, taking an entry's folder and the program's folder
// all ask this one rule.
TEST(PathRules, ParentOfAPath) {
    const auto lx = quiva::linux_path_rules();
    const auto win = quiva::windows_path_rules();
    // An empty parent means there is nowhere further up, as for a root or an empty path. Unlike
    // normalise_path, the result keeps the case and the separators it was given, so "C:/a/b" gives
    // "C:/a". Drive and share roots keep their trailing separator.
    struct Case {
        const char* path;
        std::optional<std::string> parent;
        bool windows;
    };
    const Case cases[] = {
        {"/a/b", "/a", false},
        {"/a/b//", "/a", false},
        {"/a//b", "/a", false},
        {"/a", "/", false},
        {"//a", "/", false},
        {"/", std::nullopt, false},
        {"///", std::nullopt, false},
        {"", std::nullopt, false},
        {"a", ".", false},
        {"a/b", "a", false},
        {"a\\b", ".", false},  // a backslash is part of a Linux name
        {"C:\\a", "C:\\", true},
        {"C:\\a\\b\\", "C:\\a", true},
        {"C:/a/b", "C:/a", true},
        {"C:\\", std::nullopt, true},
        {"C:a", "C:", true},
        {"\\\\server\\share\\a", "\\\\server\\share\\", true},
        {"\\\\server\\share\\", std::nullopt, true},
        {"\\a", "\\", true},
    };
    for (const Case& c : cases) EXPECT_EQ(quiva::parent_path(c.path, c.windows ? win : lx), c.parent) << c.path;
}

TEST(FileInfo, DeepChainIsPrunedFoundAndFreedWithoutRecursion) {
    // Built and released on a thread with a small stack: a recursive release of
    // 3000 levels would overflow it.
    constexpr int kDepth = 3000;
    bool ok = false;
    auto work = [&] {
        auto root = make_file_info("r", "/r", 1, true);
        FileInfoPtr node = root;
        std::string path = "/r";
        std::string deepest;
        for (int i = 0; i < kDepth; ++i) {
            // Each level adds two characters, so the deepest folder's path is 2 + 3000 * 2 = 6002
            // characters long.
            path += "/d";
            auto child = make_file_info("d", path, 1, true);
            node->children.push_back(child);
            node = child;
        }
        deepest = path + "/f";
        node->children.push_back(make_file_info("f", deepest, 1, false));
        ok = quiva::find_node(root, deepest, quiva::linux_path_rules()) != nullptr;
        ok = ok && quiva::remove_path_from_tree(root, deepest) == 1;
        // Releasing the root frees the chain down to the last folder, which node still holds. Both
        // resets happen inside the work so that the freeing runs on the small stack as well.
        root.reset();
        node.reset();
    };
    ASSERT_TRUE(run_on_small_stack(128 * 1024, work));
    EXPECT_TRUE(ok);
}
