/*
 * Checks the state behind the disk page without any window: which folder is listed, what deletes
 * and scans do to the trees, and which late answers count. Each long job begins by taking a ticket
 * from DiskModel and ends by handing it back, and the model uses the ticket to find the drive,
 * folder or search the answer belongs to. Rows come from a scanned tree when it has the folder and
 * otherwise from a disk listing applied later. The last tests cover the tree edits, the folder
 * walk and the share text on their own.
 */
#include "app/disk/disk_model.h"
#include "app/disk/file_list_model.h"
#include "engines/scan/folder_walk.h"
#include "engines/scan/tree_edit.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using quiva::FileInfoPtr;
using quiva::make_file_info;

// /a: big 900, docs/ (x 50, y 50) 100, small 10   = 1010
FileInfoPtr drive_a() {
    // The sizes are written by hand and have to add up, 900 + 100 + 10 = 1010, because the tests
    // work out their totals from them. The children stand largest first, as the tree edits expect.
    auto docs = make_file_info("docs", "/a/docs", 100, true);
    docs->children.push_back(make_file_info("x", "/a/docs/x", 50, false));
    docs->children.push_back(make_file_info("y", "/a/docs/y", 50, false));
    std::vector<FileInfoPtr> children{make_file_info("big", "/a/big", 900, false), docs,
                                      make_file_info("small", "/a/small", 10, false)};
    return make_file_info("a", "/a", 1010, true, std::move(children));
}

// Needs a listed folder: listed_node() is null until a listing has arrived.
std::vector<std::string> row_names(const DiskModel& model) {
    std::vector<std::string> out;
    for (const auto& child : model.listed_node()->children) out.push_back(child->name());
    return out;
}

TEST(DiskModel, AFileActionChangesTheTreeOfTheDriveItStartedOnWhateverIsShown) {
    DiskModel model;
    // The test keeps a pointer to the same nodes it gives the model, so a change made by an action
    // can be read from a even while another drive is open.
    const FileInfoPtr a = drive_a();
    model.set_tree("/a", {a});
    model.set_tree("/b", {make_file_info("b", "/b", 0, true)});
    model.open_drive("/a");
    const ActionTicket ticket = model.begin_action("/a/big", FileActionKind::remove);
    EXPECT_EQ(model.pending_actions().size(), 1u);
    model.close_drive();
    model.open_drive("/b");
    // Drive /b is on screen, yet the ticket leads to the tree of /a, which loses 900 and keeps
    // 110. The message is still shown, since it tells the user how the action ended.
    model.finish_action(ticket, true, "文件已删除");
    EXPECT_TRUE(model.pending_actions().empty());
    EXPECT_EQ(a->size, 110u);
    EXPECT_EQ(model.status(), "文件已删除");
    model.close_drive();
    model.open_drive("/a");
    EXPECT_EQ(row_names(model), (std::vector<std::string>{"docs", "small"}));
    // Opening the drive again builds its status from the tree, so the new total appears in place
    // of the delete's message.
    EXPECT_EQ(model.status(), "扫描完成: a - 110.0 B");
    EXPECT_EQ(*model.share_total(), 110u);
}

TEST(DiskModel, AStoppedDeleteKeepsWhatIsLeftInTheTreeOfTheDriveItStartedOn) {
    DiskModel model;
    const FileInfoPtr a = drive_a();
    const FileInfoPtr b = make_file_info("b", "/b", 7, true);
    model.set_tree("/a", {a});
    model.set_tree("/b", {b});
    model.open_drive("/a");
    const ActionTicket ticket = model.begin_action("/a/docs", FileActionKind::remove);
    model.close_drive();
    model.open_drive("/b");
    // x went, y is left.
    auto left = make_file_info("docs", "/a/docs", 50, true);
    left->children.push_back(make_file_info("y", "/a/docs/y", 50, false));
    // The counted rest replaces the old docs node and the folders above shrink by the difference:
    // docs goes from 100 to 50 and /a from 1010 to 960. Drive /b, shown at the time, keeps its 7.
    model.finish_stopped_delete(ticket, left, "已停止删除 docs：已删除 1 项，剩余 1 项");
    EXPECT_TRUE(model.pending_actions().empty());
    EXPECT_EQ(model.status(), "已停止删除 docs：已删除 1 项，剩余 1 项");
    EXPECT_EQ(a->size, 960u);
    EXPECT_EQ(b->size, 7u);
    const FileInfoPtr docs = quiva::find_node(a, "/a/docs");
    ASSERT_TRUE(docs);
    EXPECT_EQ(docs->size, 50u);
    ASSERT_EQ(docs->children.size(), 1u);
    EXPECT_EQ(docs->children.items()[0]->name(), "y");

    // Without a count of what is left the tree stays as it was.
    model.close_drive();
    model.open_drive("/a");
    const ActionTicket uncounted = model.begin_action("/a/docs", FileActionKind::force_remove);
    // A null rest means that nobody counted what is left. Taking it for an empty folder would
    // wrongly shrink the drive by 50.
    model.finish_stopped_delete(uncounted, nullptr, "已停止删除 docs：已删除 0 项");
    EXPECT_EQ(a->size, 960u);

    // The stopped folder, listed, shows what is left.
    const ListingTicket listing = model.open_folder("/a/docs");
    ASSERT_TRUE(model.list_from_tree(listing));
    const ActionTicket emptied = model.begin_action("/a/docs", FileActionKind::remove);
    // An empty rest, unlike a null one, is a real count: the listed rows go at once and the drive
    // drops from 960 to 910.
    model.finish_stopped_delete(emptied, make_file_info("docs", "/a/docs", 0, true), "已停止删除 docs");
    EXPECT_EQ(model.row_count(), 0u);
    EXPECT_EQ(a->size, 910u);
}

TEST(DiskModel, AFailedActionChangesNothingAndADeletedFolderTakesItsSearchRowsAlong) {
    DiskModel model;
    const FileInfoPtr a = drive_a();
    model.set_tree("/a", {a});
    model.open_drive("/a");
    const auto failed = model.begin_action("/a/big", FileActionKind::recycle);
    // A failed action still has to be finished, or it would stay among the pending ones, but the
    // tree keeps its 1010.
    model.finish_action(failed, false, "路径不存在");
    EXPECT_EQ(a->size, 1010u);

    const auto search = model.begin_search("x");
    ASSERT_TRUE(search);
    // The number after each path is where the file's name starts in it: 3 for "/a/docs" and 8 for
    // "/a/docs/x".
    model.add_search_hits(*search, {{"/a/docs", 3, true, 0}, {"/a/docs/x", 8, false, 50}, {"/a/small", 3, false, 10}});
    model.finish_search(*search, "");
    EXPECT_EQ(model.status(), "搜索完成，找到 3 个匹配项");
    const auto gone = model.begin_action("/a/docs", FileActionKind::force_remove);
    // Deleting docs takes out its own hit and the hit inside it. The hit for /a/small stays, and
    // the drive shrinks by 100.
    model.finish_action(gone, true, "文件夹已强制删除");
    ASSERT_EQ(model.search_hits().size(), 1u);
    EXPECT_EQ(model.search_hits()[0].path, "/a/small");
    EXPECT_EQ(a->size, 910u);
}

TEST(DiskModel, AfterAStoppedDeleteAFolderFromDiskIsReadAgainAndSearchRowsInsideAreLookedFor) {
    DiskModel model;
    auto c = make_file_info("c", "/c", 5, true);
    auto big = make_file_info("big", "/c/big", 0, true);
    // An unlisted folder has no contents in the tree, so its size of 0 means unknown and not
    // empty.
    big->unlisted = true;
    c->children.push_back(big);
    c->children.push_back(make_file_info("f", "/c/f", 5, false));
    // No tree is set for /c, so opening the drive returns a ticket for a listing that has to be
    // read from disk.
    const auto opened = model.open_drive("/c");
    ASSERT_TRUE(opened);
    ASSERT_TRUE(model.apply_disk_listing(*opened, c));

    // The folder above the stopped one, read from disk: read again, the message stays.
    const ActionTicket above = model.begin_action("/c/big", FileActionKind::remove);
    // With no tree to correct, the model cannot tell what the stopped delete left behind. It asks
    // for a new listing, and after_action marks it so that applying it does not overwrite the
    // delete's message.
    StoppedDeleteFollowUp follow_up = model.finish_stopped_delete(above, nullptr, "已停止删除 big");
    ASSERT_TRUE(follow_up.listing);
    EXPECT_TRUE(follow_up.listing->after_action);
    EXPECT_FALSE(follow_up.rows);
    EXPECT_EQ(model.row_count(), 2u);  // the rows stay until the new ones come
    ASSERT_TRUE(model.apply_disk_listing(*follow_up.listing, make_file_info("c", "/c", 5, true)));
    EXPECT_EQ(model.row_count(), 0u);
    EXPECT_EQ(model.status(), "已停止删除 big");

    // The stopped folder itself, opened from disk meanwhile: read again too.
    const ListingTicket inner = model.open_folder("/c/big");
    ASSERT_TRUE(model.apply_disk_listing(inner, make_file_info("big", "/c/big", 0, true)));
    const ActionTicket same = model.begin_action("/c/big", FileActionKind::remove);
    EXPECT_TRUE(model.finish_stopped_delete(same, nullptr, "已停止删除 big").listing);
    // A delete elsewhere leaves it alone.
    const ActionTicket elsewhere = model.begin_action("/c/other", FileActionKind::remove);
    // /c/other is neither the listed /c/big nor inside it, so there is nothing to read again.
    EXPECT_FALSE(model.finish_stopped_delete(elsewhere, nullptr, "已停止删除 other").listing);

    // Search rows inside the stopped folder are handed out to be looked for; those gone leave.
    model.open_folder("/c");
    const auto search = model.begin_search("x");
    ASSERT_TRUE(search);
    model.add_search_hits(*search, {{"/c/big/x1", 7, false, 1}, {"/c/big/x2", 7, false, 1}, {"/c/x3", 3, false, 1}});
    const ActionTicket searched = model.begin_action("/c/big", FileActionKind::force_remove);
    // While search rows are shown, a new listing would not help. The model hands out the paths
    // inside the stopped folder instead, for the caller to check on disk; /c/x3 lies outside and
    // is not asked about.
    follow_up = model.finish_stopped_delete(searched, nullptr, "已停止删除 big");
    EXPECT_FALSE(follow_up.listing);
    ASSERT_TRUE(follow_up.rows);
    EXPECT_EQ(follow_up.rows->paths, (std::vector<std::string>{"/c/big/x1", "/c/big/x2"}));
    // The drive is part of the answer because the user may have changed drives during the check.
    // An answer for a drive that is not open changes nothing.
    model.drop_gone_rows("/d", {"/c/big/x1"});  // another drive's answer
    EXPECT_EQ(model.search_hits().size(), 3u);
    model.drop_gone_rows("/c", {"/c/big/x1"});
    ASSERT_EQ(model.search_hits().size(), 2u);
    EXPECT_EQ(model.search_hits()[0].path, "/c/big/x2");
    EXPECT_EQ(model.search_hits()[1].path, "/c/x3");
    EXPECT_TRUE(model.pending_actions().empty());
}

TEST(DiskModel, AFinishedDeleteOfTheFolderShownListsItAgainAndOnlyTheNewestDriveListIsShown) {
    DiskModel model;
    const FileInfoPtr a = drive_a();
    model.set_tree("/a", {a});
    model.open_drive("/a");
    const ListingTicket docs = model.open_folder("/a/docs");
    ASSERT_TRUE(model.list_from_tree(docs));
    const ActionTicket gone = model.begin_action("/a/docs", FileActionKind::remove);
    // The deleted folder is the one on screen, so finishing returns a ticket to list that same
    // folder again.
    const auto again = model.finish_action(gone, true, "文件夹已删除");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->folder, "/a/docs");
    // Gone from the tree: read from disk, where it is gone too; the message stays.
    EXPECT_FALSE(model.list_from_tree(*again));
    // A null listing means that the folder could not be found on disk. It is accepted and empties
    // the rows; refusing it would leave deleted files on screen.
    ASSERT_TRUE(model.apply_disk_listing(*again, nullptr));
    EXPECT_EQ(model.row_count(), 0u);
    EXPECT_EQ(model.status(), "文件夹已删除");
    // A delete beside the listed folder lists nothing again.
    EXPECT_FALSE(model.finish_action(model.begin_action("/a/small", FileActionKind::remove), true, "文件已删除"));

    // Two requests for the drive cards overlap, and the older one answers last. Its two cards must
    // not replace the newer single card with 40 free.
    const DrivesTicket older = model.begin_drive_cards();
    const DrivesTicket newer = model.begin_drive_cards();
    model.apply_drive_cards(newer, {{"/a", {100, 60, 40, 60.0}}});
    model.apply_drive_cards(older, {{"/a", {1, 1, 0, 100.0}}, {"/b", {1, 1, 0, 100.0}}});
    ASSERT_EQ(model.drive_cards().size(), 1u);
    EXPECT_EQ(model.drive_cards()[0].usage.free, 40u);
}

TEST(DiskModel, LateListingsAndSearchRowsOfAnotherFolderAreDropped) {
    DiskModel model;
    model.open_drive("/a");
    // Opening a second folder makes the first ticket stale. Without that check, a slow listing of
    // /a would appear under /a/docs.
    const ListingTicket root = model.open_folder("/a");
    const ListingTicket docs = model.open_folder("/a/docs");
    EXPECT_FALSE(model.apply_disk_listing(root, make_file_info("a", "/a", 0, true)));
    EXPECT_EQ(model.listed_node(), nullptr);
    EXPECT_TRUE(model.apply_disk_listing(docs, make_file_info("docs", "/a/docs", 0, true)));

    const auto first = model.begin_search("x");
    const auto second = model.begin_search("y");
    // A new search replaces the one before it, and stopping ends the current one. In both cases
    // hits still on their way are refused, and the one already taken in stays and is counted.
    EXPECT_FALSE(model.add_search_hits(*first, {{"/a/docs/x", 8, false, 1}}));
    EXPECT_TRUE(model.add_search_hits(*second, {{"/a/docs/y", 8, false, 1}}));
    model.stop_search();
    EXPECT_EQ(model.status(), "搜索已停止，找到 1 个匹配项");
    EXPECT_FALSE(model.add_search_hits(*second, {{"/a/docs/z", 8, false, 1}}));
    EXPECT_EQ(model.search_hits().size(), 1u);
}

TEST(DiskModel, AScanEndsOnItsOwnFolderAndAnotherScansReportsAreIgnored) {
    DiskModel model;
    model.open_drive("/a");
    model.open_folder("/a/docs");
    // The scan belongs to the folder open when it starts, /a/docs. One scan may run at a time, so
    // the second begin returns nothing and says so in the status.
    const auto scan = model.begin_scan();
    ASSERT_TRUE(scan);
    EXPECT_FALSE(model.begin_scan());
    EXPECT_EQ(model.status(), "扫描正在进行中...");
    const ListingTicket up = model.open_folder("/a");  // the user goes up meanwhile
    auto docs = make_file_info("docs", "/a/docs", 100, true);
    docs->children.push_back(make_file_info("x", "/a/docs/x", 100, false));
    // The result is stored for the drive but does not pull the user back to /a/docs. Its root is
    // docs, which does not contain /a, so the folder now open still has to come from disk.
    model.apply_scan(*scan, docs);
    EXPECT_FALSE(model.scanning());
    EXPECT_EQ(*model.folder(), "/a");
    EXPECT_EQ(model.listed_node(), nullptr);  // /a is not in the tree: still read from disk
    EXPECT_FALSE(model.list_from_tree(up));
    ASSERT_TRUE(model.tree_of("/a"));
    EXPECT_EQ(model.tree_of("/a")->root, docs);
    // The ticket was used up by the first report. If it still counted, this full tree would
    // replace docs.
    model.apply_scan(*scan, drive_a());  // a second report of the same scan
    EXPECT_EQ(model.tree_of("/a")->root, docs);
}

TEST(DiskModel, UnlistedFoldersAreReadFromDiskAndTheirSizeIsUnknown) {
    DiskModel model;
    const FileInfoPtr a = drive_a();
    auto mount = make_file_info("mnt", "/a/mnt", 0, true);
    mount->unlisted = true;
    // The new node goes last with size 0, which keeps the children largest first.
    a->children.push_back(mount);
    model.set_tree("/a", {a});
    model.open_drive("/a");
    // The total stays at 900 + 100 + 10, and the chart gets those three entries without the mount.
    EXPECT_EQ(*model.share_total(), 1010u);  // the unknown folder is left out of the shares
    EXPECT_EQ(model.chart_input().largest.size(), 3u);
    EXPECT_FALSE(DiskModel::size_known(*mount));
    const ListingTicket ticket = model.open_folder("/a/mnt");
    // The mount is in the tree, but nobody has read its contents, so listing it from the tree
    // would show an empty folder.
    EXPECT_FALSE(model.list_from_tree(ticket));

    // Read from disk: a folder with sub-folders has no known total.
    auto disk = make_file_info("mnt", "/a/mnt", 5, true);
    auto sub = make_file_info("sub", "/a/mnt/sub", 0, true);
    sub->unlisted = true;
    disk->children = std::vector<FileInfoPtr>{make_file_info("f", "/a/mnt/f", 5, false), sub};
    ASSERT_TRUE(model.apply_disk_listing(ticket, disk));
    // The file gives 5, but the sub-folder's size is unknown, so a total would be too small. No
    // shares are worked out, and the status names the folder without a size.
    EXPECT_FALSE(model.share_total());
    EXPECT_EQ(model.status(), "当前目录: mnt");
}

TEST(DiskModel, UpStopsAtTheDrive) {
    DiskModel model;
    model.open_drive("/a");
    // The drive's own root has no parent to go to, even though the path text of "/a" has one.
    EXPECT_FALSE(model.parent_folder());
    model.open_folder("/a/docs/deep");
    EXPECT_EQ(*model.parent_folder(), "/a/docs");
    model.close_drive();
    model.open_drive("/");
    EXPECT_FALSE(model.parent_folder());
    model.open_folder("/usr");
    // Cutting the last name off "/usr" leaves an empty text, so the root needs its separator put
    // back.
    EXPECT_EQ(*model.parent_folder(), "/");
}

// A folder just below a drive root goes up to the root with its separator.
TEST(DiskModel, UpReachesAWindowsDriveRoot) {
    // The path rules are passed in, so this runs on Linux too.
    DiskModel model(quiva::windows_path_rules());
    model.open_drive("C:\\");
    EXPECT_FALSE(model.parent_folder());
    model.open_folder("C:\\Users\\ann");
    EXPECT_EQ(*model.parent_folder(), "C:\\Users");
    model.open_folder("C:\\Users");
    // "C:" without the backslash would mean the current folder on that drive and not its root.
    EXPECT_EQ(*model.parent_folder(), "C:\\");
}

TEST(TreeEdit, RemovingShrinksEveryFolderAboveAndKeepsTheLargestFirst) {
    const FileInfoPtr a = drive_a();
    const auto rules = quiva::linux_path_rules();
    // Returns the size taken out, and the folders above shrink by it: docs from 100 to 50 and /a
    // from 1010 to 960.
    EXPECT_EQ(quiva::remove_and_shrink(a, "/a/docs/x", rules), 50u);
    EXPECT_EQ(a->size, 960u);
    EXPECT_EQ(a->children[1]->size, 50u);
    // A path that is not in the tree, or not below its root, returns nothing and leaves the sizes
    // alone.
    EXPECT_FALSE(quiva::remove_and_shrink(a, "/a/docs/nothing", rules));
    EXPECT_FALSE(quiva::remove_and_shrink(a, "/elsewhere/big", rules));
    EXPECT_EQ(quiva::remove_and_shrink(a, "/a/big", rules), 900u);
    EXPECT_EQ(a->size, 60u);

    // A grafted folder that grew moves ahead of smaller siblings.
    auto docs = make_file_info("docs", "/a/docs", 5000, true);
    // Replaces the node with the same path and passes the difference up: docs goes from 50 to
    // 5000, so /a goes from 60 to 5010.
    ASSERT_TRUE(quiva::graft_subtree(a, docs, rules));
    EXPECT_EQ(a->size, 5010u);
    EXPECT_EQ(a->children[0], docs);
    // Grafting replaces a folder that is there; it does not add /a/zz as a new one.
    EXPECT_FALSE(quiva::graft_subtree(a, make_file_info("zz", "/a/zz", 1, true), rules));
}

// Folders as a fake listing gives them: each path's entries and where it lives.
class FakeListing : public quiva::DirListing {
public:
    // The device number stands for the file system a folder lives on. Folders with different
    // numbers count as separate mounts.
    struct Folder {
        std::vector<quiva::FolderEntry> entries;
        std::uint64_t device = 1;
    };
    // Keys are full paths without a trailing slash, since list() looks up a sub-folder as path +
    // "/" + name.
    std::map<std::string, Folder> folders;
    quiva::ListOutcome list(const std::string& path, const quiva::DirEntryCallback& on_entry) override {
        const auto it = folders.find(path);
        // A folder that was not set up fails to list, which serves as the missing folder in the
        // test below.
        if (it == folders.end()) return quiva::ListOutcome::failed;
        for (const auto& e : it->second.entries) {
            quiva::DirEntryInfo info;
            info.name = e.name;
            info.is_dir = e.is_directory;
            info.size = e.size;
            if (e.is_directory) {
                // The identity comes from the sub-folder's own record, so a mount point already
                // shows another device while its parent is being listed. A sub-folder without a
                // record counts as device 1.
                const auto sub = folders.find(path + "/" + e.name);
                info.folder = {true, sub == folders.end() ? 1 : sub->second.device, false, 0};
            }
            // A false from the callback ends the listing early, and the outcome says stopped so
            // that a partial list is not taken for a whole one.
            if (!on_entry(info)) return quiva::ListOutcome::stopped;
        }
        return quiva::ListOutcome::complete;
    }
    Handle open_root(const std::string& path, quiva::FolderIdentity& identity, std::string& error) override {
        // The base class supplies the handle and the error; the identity is then overwritten with
        // the fake's device, so that the start folder and its entries are compared by the same
        // numbers.
        const Handle h = DirListing::open_root(path, identity, error);
        const auto it = folders.find(path);
        identity = {true, it == folders.end() ? 1 : it->second.device, false, 0};
        return h;
    }
};

TEST(FolderWalk, StaysOnTheFileSystemItStartsOn) {
    FakeListing listing;
    // /d and home are on device 1 and proc is on device 2, so the walk goes into home and passes
    // proc by.
    listing.folders["/d"] = {{{"proc", true, 0, false}, {"home", true, 0, false}, {"f", false, 3, false}}, 1};
    listing.folders["/d/proc"] = {{{"1", false, 0, false}}, 2};
    listing.folders["/d/home"] = {{{"g", false, 4, false}}, 1};
    std::vector<std::string> visited;
    quiva::walk_folders(listing, "/d", quiva::linux_path_rules(),
                        [&](const std::string& path, const std::vector<quiva::FolderEntry>&) { visited.push_back(path); });
    EXPECT_EQ(visited, (std::vector<std::string>{"/d", "/d/home"}));
    const auto entries = quiva::read_folder(listing, "/d");
    ASSERT_TRUE(entries);
    // The fake hands on names, kinds, sizes and identities, so this mark must come from comparing
    // device numbers with the start folder.
    EXPECT_TRUE((*entries)[0].other_mount);
    EXPECT_FALSE((*entries)[1].other_mount);
    EXPECT_FALSE(quiva::read_folder(listing, "/missing"));
}

TEST(ShareText, RoundsAsPrintf) {
    // 1/16 is exactly 6.25 %, a tie that printf rounds to the even digit, giving 6.2, while 18.75
    // goes to 18.8. The bar has 12 cells and rounds down: 6.25 % is 0.75 of a cell and fills none,
    // and 18.75 % is 2.25 cells and fills two.
    EXPECT_EQ(share_text(1, 16), QStringLiteral("░░░░░░░░░░░░ 6.2%"));
    EXPECT_EQ(share_text(3, 16), QStringLiteral("██░░░░░░░░░░ 18.8%"));
    // A size of 0 gives no text at all, not an empty bar with 0.0 %.
    EXPECT_EQ(share_text(0, 16), QString());
}

}  // namespace
