// Listing and deleting on the Windows file system: names beyond
// ASCII, read-only and hidden files. Everything happens in a fresh temporary folder.
#include "platform/dir_listing.h"
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

using namespace quiva;
namespace fs = std::filesystem;

namespace {

// The char8_t string tells the path that the bytes are UTF-8. Windows would read a plain
// std::string in the active code page and garble names such as "目录".
fs::path from_utf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string utf8(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // create_directory returns false when the name is already taken, so a collision just tries
        // another random number. `root` is therefore always a folder this test made itself, which
        // matters because TearDown deletes it whole.
        for (int attempt = 0; attempt < 100 && root.empty(); ++attempt) {
            const auto candidate = fs::temp_directory_path() / ("quiva-files-test-" + std::to_string(random()));
            if (fs::create_directory(candidate)) root = candidate;
        }
        ASSERT_FALSE(root.empty());
    }
    // Read-only files can make the removal fail, so attributes are reset first. The error_code
    // overloads keep a cleanup problem from throwing out of the fixture.
    void TearDown() override {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(root, ec))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(root, ec);
    }
    fs::path write(const std::string& name, std::size_t bytes, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
        const fs::path path = root / from_utf8(name);
        // The temporary stream closes at the end of this statement. Attributes are set only
        // afterwards, because a file that was already read-only could not be opened for writing.
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        SetFileAttributesW(path.c_str(), attributes);
        return path;
    }
    fs::path root;
};

using WindowsFiles = TempFolder;

}  // namespace

TEST_F(WindowsFiles, ListingGivesUtf8NamesSizesAndKinds) {
    write("文件 ü.txt", 11);
    write("hidden.bin", 5, FILE_ATTRIBUTE_HIDDEN);
    write("readonly.bin", 3, FILE_ATTRIBUTE_READONLY);
    fs::create_directory(root / from_utf8("目录"));
    std::map<std::string, std::pair<bool, std::uint64_t>> seen;
    // The name is copied into a std::string key, so `seen` does not depend on the entry after the
    // callback. Returning true lets the listing go on to the end.
    const ListOutcome outcome = default_dir_listing()->list(utf8(root), [&](const DirEntryInfo& e) {
        seen[std::string(e.name)] = {e.is_dir, e.size};
        return true;
    });
    EXPECT_EQ(outcome, ListOutcome::complete);
    const std::map<std::string, std::pair<bool, std::uint64_t>> expected = {
        {"文件 ü.txt", {false, 11}}, {"hidden.bin", {false, 5}}, {"readonly.bin", {false, 3}}, {"目录", {true, 0}}};
    EXPECT_EQ(seen, expected);
    // A folder that is not there must be told apart from an empty one, which would be complete
    // with no entries.
    EXPECT_EQ(default_dir_listing()->list(utf8(root / "missing"), [](const DirEntryInfo&) { return true; }),
              ListOutcome::failed);
}

TEST_F(WindowsFiles, ReadOnlyAndHiddenFilesAreDeleted) {
    auto files = default_file_system();
    const fs::path hidden = write("隐藏.bin", 5, FILE_ATTRIBUTE_HIDDEN);
    // An FsError converts to true when something went wrong, so EXPECT_FALSE on a call means that
    // it succeeded.
    EXPECT_FALSE(files->remove_file(utf8(hidden)));
    EXPECT_FALSE(fs::exists(hidden));

    // A read-only file resists a plain delete until it is made writable.
    const fs::path readonly = write("只读.bin", 3, FILE_ATTRIBUTE_READONLY);
    // Two outcomes are accepted: a refusal marked as a permission problem that leaves the file in
    // place, or a deletion at once. In the second case the next two calls must report no error for
    // a file that is already gone.
    const FsError refused = files->remove_file(utf8(readonly));
    if (refused) {
        EXPECT_TRUE(refused.permission) << refused.message;
        EXPECT_FALSE(refused.message.empty());
        EXPECT_TRUE(fs::exists(readonly));
    }
    EXPECT_FALSE(files->make_owner_writable(utf8(readonly)));
    EXPECT_FALSE(files->remove_file(utf8(readonly)));
    EXPECT_FALSE(fs::exists(readonly));

    // A whole tree with both kinds goes once it is made writable.
    fs::create_directories(root / "tree" / "inner");
    // Opening a file for writing does not create folders, so "tree/inner" has to exist before this
    // line.
    write("tree/inner/a.bin", 1, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    write("tree/b.bin", 1, FILE_ATTRIBUTE_HIDDEN);
    files->make_tree_writable(utf8(root / "tree"), {});
    const TreeRemoval removal = files->remove_tree(utf8(root / "tree"), nullptr, nullptr);
    EXPECT_FALSE(removal.error);
    EXPECT_TRUE(removal.top_removed);
    EXPECT_FALSE(fs::exists(root / "tree"));
    EXPECT_EQ(files->kind(utf8(root / "tree")), PathKind::missing);

    // A watched removal stops before its next entry and counts what went.
    fs::create_directories(root / "watched" / "inner");
    write("watched/inner/a.bin", 1);
    write("watched/b.bin", 1);
    std::stop_source stop;
    // The stop is requested before the removal starts, so the result does not depend on timing:
    // nothing is removed and the count stays 0.
    stop.request_stop();
    quiva::RemovalWatch stopped;
    stopped.stop = stop.get_token();
    // Stopping early is reported as an error with its own cause, so a caller can tell it from a
    // real failure.
    EXPECT_EQ(files->remove_tree(utf8(root / "watched"), nullptr, &stopped).error.cause, quiva::FsError::Cause::stopped);
    EXPECT_TRUE(stopped.stopped.load());
    EXPECT_EQ(stopped.removed.load(), 0u);
    EXPECT_TRUE(fs::exists(root / "watched" / "inner" / "a.bin"));
    quiva::RemovalWatch counted;
    EXPECT_FALSE(files->remove_tree(utf8(root / "watched"), nullptr, &counted).error);
    // The count covers a.bin, b.bin and the folder "inner", which makes 3. The top folder
    // "watched" is removed too but is not counted.
    EXPECT_EQ(counted.removed.load(), 3u);
    EXPECT_FALSE(fs::exists(root / "watched"));
}
