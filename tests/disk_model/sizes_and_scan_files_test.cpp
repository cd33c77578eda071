// The size switch, unreadable marks and trees read from a file, through the
// disk model: what the list, chart and status show, and what is refused.
#include "app/disk/disk_model.h"
#include "app/disk/disk_search_worker.h"
#include "engines/exchange/export_reader.h"
#include "engines/scan/file_info.h"
#include "engines/scan/scan_arena.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using quiva::FileInfoPtr;

// /srv: sparse 5000 B taking 0, small 100 B taking 4096, sub/ (c: 10 B in 4096,
// sub's own 4096), locked/ unreadable. Lengths: 5110; usage: 12288.
const char* const kExport =
    "[1,2,{\"progname\":\"quiva-scan\",\"progver\":\"1\",\"timestamp\":1},\n"
    "[{\"name\":\"/srv\",\"asize\":4096,\"dsize\":0,\"dev\":1,\"ino\":1},\n"
    "{\"name\":\"sparse\",\"asize\":5000,\"dsize\":0,\"ino\":2},\n"
    "{\"name\":\"small\",\"asize\":100,\"dsize\":4096,\"ino\":3},\n"
    "[{\"name\":\"sub\",\"asize\":4096,\"dsize\":4096,\"ino\":4},{\"name\":\"c\",\"asize\":10,\"dsize\":4096,\"ino\":5}],\n"
    "[{\"name\":\"locked\",\"asize\":4096,\"dsize\":0,\"ino\":6,\"read_error\":true}]]]\n";

// Reads an export held in memory and hands the finished arena over to the root node. It returns a
// value, where gtest's ASSERT macros cannot be used, so a refused text is thrown and fails the
// calling test with the reader's own message.
FileInfoPtr imported_root(const std::string& text = kExport) {
    std::istringstream in(text);
    quiva::ImportResult result = quiva::import_export(in, quiva::linux_path_rules());
    if (!result.arena) throw std::runtime_error(result.error);
    return quiva::FileInfo::scan_root(std::move(result.arena));
}

// Flattens the listing to "name=size" in row order, so that one comparison checks names, order and
// sizes. An unknown size becomes "?", which keeps it apart from a known 0.
std::vector<std::string> rows(const DiskModel& model) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < model.row_count(); ++i) {
        const DiskModel::Row r = model.row(i);
        out.push_back(std::string(r.name) + "=" + (r.size_known() ? std::to_string(r.size) : "?"));
    }
    return out;
}

// The model after a finished read of kExport from "/tmp/srv.json".
struct ImportedModel {
    DiskModel model{quiva::linux_path_rules()};
    ScanTicket ticket;
    ImportedModel() {
        // The ticket ties the result to this read: apply_import drops a tree whose ticket is no
        // longer waited for. The last argument says whether the tree is incomplete.
        ticket = *model.begin_import("/tmp/srv.json");
        model.apply_import(ticket, imported_root(), false);
    }
};

TEST(DiskSizes, RowsSharesChartAndStatusFollowTheSizeSwitch) {
    ImportedModel m;
    DiskModel& model = m.model;
    std::vector<unsigned> changes;
    // Attached after the import, so the recorded changes come from the size switch alone.
    model.set_listener([&](unsigned c) { changes.push_back(c); });
    EXPECT_EQ(model.size_mode(), SizeMode::length);
    EXPECT_EQ(rows(model), (std::vector<std::string>{"sparse=5000", "small=100", "sub=10", "locked=0"}));
    EXPECT_EQ(model.share_total(), 5110u);
    // 5110 / 1024 = 4.990, shown as 4.99 KB. The folders' own 4096-byte lengths in the export are
    // not part of the sum.
    EXPECT_NE(model.status().find("扫描完成: srv - 4.99 KB，1 个目录无法读取"), std::string::npos) << model.status();

    model.set_size_mode(SizeMode::usage);
    // The same rows in the same places, with the space each takes (the sparse
    // file takes none): the list orders them, so its selection stays.
    EXPECT_EQ(rows(model), (std::vector<std::string>{"sparse=0", "small=4096", "sub=8192", "locked=0"}));
    ASSERT_EQ(changes.size(), 1u);
    // One call carries both bits, and no other bit may be set: a listener told of new rows could
    // rebuild the list and lose its selection.
    EXPECT_EQ(changes[0], unsigned(DiskModel::kSizes | DiskModel::kStatus));
    EXPECT_EQ(model.share_total(), 12288u);
    using Slice = std::pair<std::string, std::uint64_t>;
    // Unlike the list, the chart sorts by the size shown. Rows that take nothing stay in, and the
    // tie between sparse and locked at 0 follows the listing.
    EXPECT_EQ(model.chart_input().largest,
              (std::vector<Slice>{{"sub", 8192}, {"small", 4096}, {"sparse", 0}, {"locked", 0}}));
    EXPECT_EQ(model.status(), "当前目录: srv - 12.0 KB");
    // Row 0 is still the sparse file although it now counts 0, so positions keep pointing at the
    // same paths across a switch.
    EXPECT_EQ(model.row_path(0), "/srv/sparse");

    model.set_size_mode(SizeMode::length);
    EXPECT_EQ(rows(model).front(), "sparse=5000");
    EXPECT_EQ(model.chart_input().largest.front(), (Slice{"sparse", 5000}));
}

TEST(DiskSizes, TheChartTakesTheFiveLargestRowsWithTiesInListingOrder) {
    DiskModel model(quiva::linux_path_rules());
    const auto ticket = model.open_drive("/d");
    ASSERT_TRUE(ticket);
    // The numbers are the space taken. Each file is 5 bytes long, which makes the folder's 45, so
    // the length cannot decide the order of the rows.
    const std::pair<const char*, std::uint64_t> files[] = {{"a", 9}, {"b", 3}, {"c", 7}, {"d", 3}, {"e", 3},
                                                           {"f", 1}, {"g", 7}, {"h", 3}, {"i", 0}};
    // Equal lengths: the listing keeps the order above.
    auto node = quiva::make_file_info("d", "/d", 45, true);
    for (const auto& [name, size] : files) {
        auto file = quiva::make_file_info(name, std::string("/d/") + name, 5, false);
        file->usage = size;
        node->children.push_back(file);
    }
    model.apply_disk_listing(*ticket, node);
    model.set_size_mode(SizeMode::usage);
    const DiskModel::ChartInput chart = model.chart_input();
    using Slice = std::pair<std::string, std::uint64_t>;
    // The two 7s and the first two 3s come out in listing order. The cut falls inside the group of
    // 3s: b and d get slices, while e and h go to the rest with f (1) and i (0), 7 in all.
    EXPECT_EQ(chart.largest, (std::vector<Slice>{{"a", 9}, {"c", 7}, {"g", 7}, {"b", 3}, {"d", 3}}));
    EXPECT_EQ(chart.others, 3u + 3u + 1u);
}

TEST(DiskSizes, UnreadableFoldersAreMarkedAndCountedOnTheStatusLine) {
    ImportedModel m;
    const DiskModel& model = m.model;
    std::vector<std::string> marked;
    for (std::size_t i = 0; i < model.row_count(); ++i)
        if (model.row(i).unreadable) marked.emplace_back(model.row(i).name);
    // Only the folder with read_error in the export is marked. An empty or 0-byte row would not be
    // enough: sparse takes no space and is not in the list.
    EXPECT_EQ(marked, std::vector<std::string>{"locked"});
    EXPECT_NE(model.status().find("，1 个目录无法读取"), std::string::npos) << model.status();
}

TEST(DiskSizes, ADeleteShrinksTheSpaceTakenOfEveryFolderAbove) {
    DiskModel model(quiva::linux_path_rules());
    // The model gets this same root node, so the totals changed by the delete can be read through
    // the handle kept here.
    const FileInfoPtr root = imported_root();
    // A tree of this machine (a scan's), so file actions apply.
    model.set_tree("/srv", {root});
    model.open_drive("/srv");
    model.set_size_mode(SizeMode::usage);
    // Nothing is removed from a disk: the action is begun and then reported as done, and it is
    // that report that takes the node out of the tree.
    const ActionTicket ticket = model.begin_action("/srv/sub/c", FileActionKind::remove);
    model.finish_action(ticket, true, "文件已删除");
    // c took 4096 and was 10 bytes long, so the root goes from 12288 to 8192 and from 5110 to
    // 5100. Both totals change, whichever one is being shown.
    EXPECT_EQ(root->usage, 8192u);
    EXPECT_EQ(root->size, 5100u);
    // In the tree's order by length, where sub (now 0 bytes long) went behind locked.
    EXPECT_EQ(rows(model), (std::vector<std::string>{"sparse=0", "small=4096", "locked=0", "sub=4096"}));
    // 0 + 4096 + 0 + 4096: sub keeps the 4096 it takes itself after its only file is gone.
    EXPECT_EQ(model.share_total(), 8192u);
}

TEST(DiskSizes, FoldersReadFromDiskHaveNoSpaceTakenToShare) {
    DiskModel model(quiva::linux_path_rules());
    const auto ticket = model.open_drive("/d");
    ASSERT_TRUE(ticket);
    auto node = quiva::make_file_info("d", "/d", 30, true);
    // Only a length is given and usage is left unset, which the model must show as unknown and not
    // as 0. With no known size there is no total and no slice either.
    node->children.push_back(quiva::make_file_info("f", "/d/f", 30, false));
    model.apply_disk_listing(*ticket, node);
    model.set_size_mode(SizeMode::usage);
    EXPECT_EQ(rows(model), std::vector<std::string>{"f=?"});
    EXPECT_FALSE(model.share_total());
    EXPECT_TRUE(model.chart_input().largest.empty());
}

TEST(ScanFiles, AnImportedTreeIsBrowsedButNeitherScannedNorActedOn) {
    ImportedModel m;
    DiskModel& model = m.model;
    EXPECT_TRUE(model.viewing_import());
    EXPECT_EQ(model.drive(), std::optional<std::string>("/srv"));
    EXPECT_FALSE(model.file_actions_allowed());
    EXPECT_NE(model.file_actions_refusal().find("另一台机器"), std::string::npos);
    // The refusal also explains itself on the status line, which is checked below.
    EXPECT_FALSE(model.begin_scan());
    EXPECT_FALSE(model.scanning());
    EXPECT_EQ(model.status(), "这是从扫描文件读取的结果，不能在本机重新扫描");

    // Into a folder and back up, from the tree alone.
    const ListingTicket sub = model.open_folder("/srv/sub");
    // True means that the tree answered the listing, so no read from disk has to follow.
    EXPECT_TRUE(model.list_from_tree(sub));
    EXPECT_EQ(rows(model), std::vector<std::string>{"c=10"});
    EXPECT_EQ(model.parent_folder(), std::optional<std::string>("/srv"));
    // A folder the file does not list is never read from this disk.
    const ListingTicket locked = model.open_folder("/srv/locked");
    EXPECT_TRUE(model.list_from_tree(locked));
    EXPECT_EQ(model.row_count(), 0u);

    // A local drive of the same path keeps its own tree, with file actions.
    model.close_drive();
    EXPECT_FALSE(model.has_tree("/srv"));
    // The size of 1 tells this tree from the imported one of 5110, as both have the path /srv.
    model.set_tree("/srv", {quiva::make_file_info("srv", "/srv", 1, true)});
    model.open_drive("/srv");
    EXPECT_FALSE(model.viewing_import());
    EXPECT_TRUE(model.file_actions_allowed());
    EXPECT_EQ(model.listed_node()->size, 1u);
    // The import outlives both close_drive and the local drive opened after it, and can be brought
    // back without a second read.
    EXPECT_TRUE(model.open_import());
    EXPECT_EQ(model.listed_node()->size, 5110u);
}

TEST(ScanFiles, AReadReportsProgressAndAFailureOrAStaleResultLeavesNoTree) {
    DiskModel model(quiva::linux_path_rules());
    const auto first = model.begin_import("/tmp/a.json");
    ASSERT_TRUE(first);
    EXPECT_TRUE(model.importing());
    EXPECT_FALSE(model.begin_import("/tmp/b.json"));  // one read at a time
    // A running read blocks a scan as well as another read.
    EXPECT_FALSE(model.begin_scan());
    model.import_progress(*first, 512, 2048);
    // 512 of 2048 bytes are read, so 100 * 512 / 2048 = 25.
    EXPECT_EQ(model.scan_percent(), 25);
    EXPECT_EQ(model.status(), "正在读取扫描文件... 512.0 B / 2.0 KB");
    model.import_failed(*first, "无法读取扫描文件: expected a number for \"asize\" at byte 42");
    EXPECT_FALSE(model.importing());
    EXPECT_EQ(model.imported_tree(), nullptr);
    EXPECT_EQ(model.status(), "无法读取扫描文件: expected a number for \"asize\" at byte 42");
    // A result for a read nobody waits for any more is dropped.
    model.apply_import(*first, imported_root(), false);
    EXPECT_EQ(model.imported_tree(), nullptr);

    const auto second = model.begin_import("/tmp/b.json");
    ASSERT_TRUE(second);
    // With the incomplete flag set, the status must say so and name the file that was read.
    model.apply_import(*second, imported_root(), true);
    ASSERT_NE(model.imported_tree(), nullptr);
    EXPECT_TRUE(model.imported_tree()->imported);
    EXPECT_NE(model.status().find("结果不完整"), std::string::npos) << model.status();
    EXPECT_NE(model.status().find("/tmp/b.json"), std::string::npos) << model.status();
}

TEST(ScanFiles, SearchInAnImportedTreeWalksItsStorageFoldersBeforeFiles) {
    // logA stands before the folder Logs in the text, so a walk that just followed the stored
    // order would report the file first.
    const FileInfoPtr root = imported_root(
        "[1,2,{\"progname\":\"x\"},[{\"name\":\"/r\"},{\"name\":\"logA\",\"asize\":1},"
        "[{\"name\":\"Logs\"},{\"name\":\"old.log\",\"asize\":2},[{\"name\":\"deep\"},{\"name\":\"x.LOG\",\"asize\":3}]],"
        "[{\"name\":\"other\"},{\"name\":\"readme\",\"asize\":4}]]]");
    SearchFeed feed;
    // Runs on this thread, so the feed is complete on return and can be read without waiting.
    run_arena_search(*root->children.arena(), root->children.arena_node(), "/r", QStringLiteral("log"), {}, feed);
    ASSERT_TRUE(feed.finished);
    std::vector<std::string> found;
    for (const SearchHit& hit : feed.pending) found.push_back(hit.path + (hit.is_directory ? "/" : ""));
    // In /r the folder Logs comes before the file logA, and what lies inside Logs follows after
    // both. The hits differ in case, so case is ignored.
    EXPECT_EQ(found, (std::vector<std::string>{"/r/Logs/", "/r/logA", "/r/Logs/old.log", "/r/Logs/deep/x.LOG"}));
    // In "/r/logA" the name starts after "/r/", at offset 3.
    EXPECT_EQ(feed.pending[1].name_at, 3u);
}

}  // namespace
