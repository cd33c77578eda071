/*
 * Moves real entries to the trash inside the sandbox's data folder and checks that they could be
 * restored from there. Most tests create an entry, recycle it, and then read the trash's own
 * record to see which original path was stored. Helpers decode that record and can play the part
 * of a desktop's restore. The last test skips the operations object and asks the GIO shell
 * directly, to see its error text.
 */
#include "engines/fileops/file_operations.h"
#include "fileops/fileops_sandbox.h"
#include "platform/linux/gio_file_shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

using quiva::FileOperations;
using quiva::OperationResult;
using sandbox::exists;

namespace {

const OperationResult kRecycled{true, "已移动到回收站"};

std::string trash_dir() { return sandbox::data_home() + "/Trash"; }

// The Path= line of the .trashinfo of the trashed entry named `name`, decoded.
std::string trashed_original_path(const std::string& name) {
    const std::string info = sandbox::read_file(trash_dir() + "/info/" + name + ".trashinfo");
    // The leading newline ties the match to the start of a line, so "Path=" inside another value
    // is not taken for the key. It also means that `at` points at that newline, which is why the
    // search for the line's end starts one further on.
    const std::string key = "\nPath=";
    std::size_t at = info.find(key);
    // A record without the header or the key ends the test with the record's text as the exception
    // message, which shows what was found instead.
    if (info.rfind("[Trash Info]", 0) != 0 || at == std::string::npos) throw std::runtime_error(info);
    std::size_t end = info.find('\n', at + 1);
    // If no newline follows, `end` is npos and the length is still huge, so substr simply takes
    // the rest of the text.
    std::string encoded = info.substr(at + key.size(), end - at - key.size());
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // Two more characters must follow the percent sign; a cut-off escape at the end is copied
        // as it stands. "%20" gives 0x20, a space, and the loop then moves on by three characters
        // in total. Values above 127 become raw bytes, which names that are not UTF-8 depend on.
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            decoded += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += encoded[i];
        }
    }
    return decoded;
}

// What a desktop's restore does: move the entry back to the path its info names.
void restore(const std::string& name) {
    // The entry is moved first because its destination is read from the info record, which the
    // next line deletes.
    std::filesystem::rename(trash_dir() + "/files/" + name, trashed_original_path(name));
    std::filesystem::remove(trash_dir() + "/info/" + name + ".trashinfo");
}

}  // namespace

TEST(FileOperationsTrash, AFileIsTrashedWhereItCanBeRestored) {
    FileOperations ops;
    const std::string dir = sandbox::fresh_dir("trash-file");
    // The space in the name makes the stored path differ from the real one if it is escaped, so
    // the decoding is tested as well.
    const std::string file = dir + "/report one.txt";
    sandbox::write_file(file, "content");

    EXPECT_EQ(ops.move_to_recycle_bin(file), kRecycled);
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(trashed_original_path("report one.txt"), file);
    restore("report one.txt");
    EXPECT_EQ(sandbox::read_file(file), "content");
}

TEST(FileOperationsTrash, AFolderIsTrashedWhole) {
    FileOperations ops;
    const std::string dir = sandbox::fresh_dir("trash-folder");
    std::filesystem::create_directories(dir + "/folder/sub");
    sandbox::write_file(dir + "/folder/sub/x", "x");

    EXPECT_EQ(ops.move_to_recycle_bin(dir + "/folder"), kRecycled);
    EXPECT_FALSE(exists(dir + "/folder"));
    EXPECT_EQ(sandbox::read_file(trash_dir() + "/files/folder/sub/x"), "x");
    EXPECT_EQ(trashed_original_path("folder"), dir + "/folder");
}

TEST(FileOperationsTrash, ARelativePathIsMadeAbsolute) {
    FileOperations ops;
    const std::string dir = sandbox::fresh_dir("trash-relative");
    std::filesystem::create_directories(dir + "/here");
    sandbox::write_file(dir + "/relative.txt", "r");
    {
        sandbox::CurrentDir cd(dir + "/here");
        // From "here" this path means the file one folder up. The stored original path must be
        // absolute and free of dots, since a restore may run from another current folder.
        EXPECT_EQ(ops.move_to_recycle_bin("./../relative.txt"), kRecycled);
    }
    EXPECT_FALSE(exists(dir + "/relative.txt"));
    EXPECT_EQ(trashed_original_path("relative.txt"), dir + "/relative.txt");
}

TEST(FileOperationsTrash, ANameThatIsNotUtf8IsTrashedByItsBytes) {
    FileOperations ops;
    const std::string dir = sandbox::fresh_dir("trash-bytes");
    const std::string name = "raw\xff\xfe-name";
    // This is the same name with each invalid byte turned into U+FFFD, as a lossy conversion to
    // UTF-8 would do. Code that converted the name would trash this file instead, so it has to
    // exist for the mistake to show.
    const std::string lossy = dir + "/raw\xef\xbf\xbd\xef\xbf\xbd-name";
    sandbox::write_file(dir + "/" + name, "bytes");
    sandbox::write_file(lossy, "other");

    EXPECT_EQ(ops.move_to_recycle_bin(dir + "/" + name), kRecycled);
    EXPECT_FALSE(exists(dir + "/" + name));
    EXPECT_TRUE(exists(lossy));
    EXPECT_EQ(trashed_original_path(name), dir + "/" + name);
    restore(name);
    EXPECT_EQ(sandbox::read_file(dir + "/" + name), "bytes");
}

TEST(FileOperationsTrash, TheTrashTakesTheEntryThePathNamesNotALexicalGuess) {
    FileOperations ops;
    const std::string dir = sandbox::fresh_dir("trash-resolve");
    std::filesystem::create_directories(dir + "/a");
    std::filesystem::create_directories(dir + "/other/inner");
    // A file of the same name lies in both folders. Folding the dots as text would pick a/x-named,
    // so the contents "bystander" and "named" tell which one was taken.
    sandbox::write_file(dir + "/a/x-named", "bystander");
    sandbox::write_file(dir + "/other/x-named", "named");
    ASSERT_EQ(symlink((dir + "/other/inner").c_str(), (dir + "/a/sym").c_str()), 0);

    // The system resolves a/sym/.. to other, not to a.
    EXPECT_EQ(ops.move_to_recycle_bin(dir + "/a/sym/../x-named"), kRecycled);
    EXPECT_EQ(sandbox::read_file(dir + "/a/x-named"), "bystander");
    EXPECT_FALSE(exists(dir + "/other/x-named"));
    EXPECT_EQ(trashed_original_path("x-named"), dir + "/other/x-named");
    EXPECT_EQ(sandbox::read_file(trash_dir() + "/files/x-named"), "named");
}

TEST(FileOperationsTrash, ALinkWithATrailingSlashIsTrashedAsTheLink) {
    FileOperations ops;
    const std::string dir = sandbox::fresh_dir("trash-link");
    std::filesystem::create_directories(dir + "/target/sub");
    sandbox::write_file(dir + "/target/sub/kept", "kept");
    ASSERT_EQ(symlink((dir + "/target").c_str(), (dir + "/folder-link").c_str()), 0);
    const auto before = sandbox::snapshot(dir + "/target");

    // With its trailing slash the path would resolve to the target folder. The link alone must go,
    // and the snapshot taken before shows that the target is untouched.
    EXPECT_EQ(ops.move_to_recycle_bin(dir + "/folder-link/"), kRecycled);
    EXPECT_FALSE(exists(dir + "/folder-link"));
    EXPECT_EQ(sandbox::snapshot(dir + "/target"), before);
    EXPECT_EQ(trashed_original_path("folder-link"), dir + "/folder-link");
}

TEST(FileOperationsTrash, TheTrashBackendReportsGiosOwnMessage) {
    // The engine checks existence first, so the backend is asked directly.
    quiva::GioFileShell shell;
    const std::string missing = sandbox::fresh_dir("trash-missing") + "/gone";
    quiva::RecycleOutcome outcome = shell.move_to_recycle_bin(missing);
    EXPECT_EQ(outcome.kind, quiva::RecycleOutcome::Kind::failure);
    // Only the system's text for ENOENT is looked for, so the wording around it may differ.
    EXPECT_NE(outcome.error.find(std::strerror(ENOENT)), std::string::npos) << outcome.error;
}
