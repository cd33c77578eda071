// Exported scans opened in the page, and the 文件大小/占用空间 switch, through
// the page's buttons and the model.
#include "disk_page_support.h"

#include "widgets/animated_button.h"
#include "widgets/battery_drive_widget.h"
#include "widgets/segmented_progress_bar.h"

#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

constexpr std::uint64_t GiB = 1073741824ULL;

// In ncdu's format a directory is an array whose first object describes it; asize is the length
// and dsize the space taken on disk. The figures make the two orders differ: sparse leads by
// length with 5000 but takes 0, while small has only 100 and takes 4096.
const char* const kExport =
    "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":1},\n"
    "[{\"name\":\"/srv\",\"asize\":4096,\"dsize\":4096,\"dev\":1,\"ino\":1},\n"
    "{\"name\":\"sparse\",\"asize\":5000,\"dsize\":0,\"ino\":2},\n"
    "{\"name\":\"small\",\"asize\":100,\"dsize\":4096,\"ino\":3},\n"
    "[{\"name\":\"locked\",\"asize\":4096,\"dsize\":4096,\"ino\":6,\"read_error\":true}]]]\n";

// The members depend on their order. stats needs the root of tree, the window needs stats, and
// page is a reference into the window. They are destroyed in reverse, so the window is gone before
// the directories it reads are removed.
class ScanFilePage : public ::testing::Test {
protected:
    DriveTree tree;
    std::shared_ptr<FakeDiskStats> stats = [this] {
        auto s = std::make_shared<FakeDiskStats>();
        s->add_drive(tree.root, usage_of(100 * GiB, 40 * GiB, 60.0));
        return s;
    }();
    DiskWindow window{stats};
    DiskPageView& page = window.page();
    QTemporaryDir files;

    // Writes into a directory of its own, so an export does not turn up among the entries of the
    // scanned drive. The stream is a temporary that closes at the end of its statement, so the
    // file is complete when the path is returned.
    std::string write_export(const std::string& name, const std::string& text) {
        const std::string path = files.path().toStdString() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    QString cell(int row, int column) const {
        return list_of(page).index(row, column).data().toString();
    }
};

TEST_F(ScanFilePage, AnExportOpensAsATreeWithMarksAndNoFileActions) {
    const std::string file = write_export("srv.json", kExport);
    page.open_scan_file(file);
    ASSERT_TRUE(wait_until([&] { return page.model().imported_tree() != nullptr; })) << window.status().toStdString();
    EXPECT_TRUE(page.browser_shown());
    EXPECT_FALSE(page.browser().scan_progress_shown());
    // The total is 5000 + 100 = 5100 bytes, or 4.98 KB. The 4096 that each directory has for
    // itself is left out.
    EXPECT_EQ(window.status(), QStringLiteral("扫描完成: srv - 4.98 KB，1 个目录无法读取（来自扫描文件 %1）")
                                   .arg(QString::fromStdString(file)));
    ASSERT_EQ(list_of(page).rowCount(), 3);
    EXPECT_TRUE(cell(0, 0).endsWith(QStringLiteral("sparse")));
    // The folder that could not be read has no known size, so it stands last and shows a mark
    // where a size would be.
    EXPECT_EQ(cell(2, 1), QStringLiteral("无法读取"));
    EXPECT_TRUE(cell(0, 3).isEmpty());  // no modification time read off this disk
    EXPECT_FALSE(page.model().file_actions_allowed());

    // Makes sparse the current row, to see whether it is followed through the two changes of
    // order.
    page.browser().list()->setCurrentIndex(list_of(page).index(0, 0));
    emit page.browser().size_mode_chosen(SizeMode::usage);
    EXPECT_EQ(list_of(page).headerData(1, Qt::Horizontal).toString(), QStringLiteral("占用空间"));
    // By space taken, small comes first with 4096 bytes, although it is the shorter file.
    EXPECT_TRUE(cell(0, 0).endsWith(QStringLiteral("small")));
    EXPECT_EQ(cell(0, 1), QStringLiteral("4.0 KB"));
    // Ordered like a column: the chosen row moves along, and so do the marks.
    EXPECT_EQ(DiskPageView::row_path(page.browser().list()->currentIndex()), "/srv/sparse");
    // locked has moved up from row 2 to row 1, ahead of sparse, which takes no space.
    EXPECT_EQ(cell(1, 1), QStringLiteral("无法读取"));
    EXPECT_TRUE(list_of(page).index(1, 1).data(Qt::ToolTipRole).toString().contains(QStringLiteral("无法读取")));
    emit page.browser().size_mode_chosen(SizeMode::length);
    // By length sparse is the largest again, and the current row returns to the top with it.
    EXPECT_EQ(page.browser().list()->currentIndex().row(), 0);

    // Nothing here to rescan or to measure free space of; the file's card waits on the drive view.
    emit page.browser().scan_clicked();
    EXPECT_EQ(window.status(), QStringLiteral("这是从扫描文件读取的结果，不能在本机重新扫描"));
    EXPECT_FALSE(page.model().scanning());
    EXPECT_FALSE(page.browser().space_bar_shown());
    emit page.browser().back_clicked();
    const auto* card = page.drive_cards().scan_file_card();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->text().contains(QStringLiteral("srv.json")));
}

TEST(ScanFileCommandLine, AFileGivenAtStartOpensOnTheDiskPageOnceTheWindowIsReady) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/srv.json";
    std::ofstream(file, std::ios::binary) << kExport;
    // No drives are added: an export does not need one on this machine to be opened.
    auto stats = std::make_shared<FakeDiskStats>();
    DiskWindow window(stats);
    // As main() does for `quiva FILE`: right after construction, while the window loads.
    window.open_scan_file(file);
    // page() is what spins the event loop until the disk page is built, so the file was handed
    // over before that page was ready and has to be kept until then.
    DiskPageView& page = window.page();
    ASSERT_TRUE(wait_until([&] { return page.model().viewing_import(); })) << window.status().toStdString();
    EXPECT_EQ(window.stack->currentWidget(), window.disk_page);
    EXPECT_EQ(page.model().imported_tree()->file, file);
}

TEST_F(ScanFilePage, ABrokenFileSaysWhereAndKeepsWhatWasShown) {
    const std::string good = write_export("good.json", kExport);
    page.open_scan_file(good);
    ASSERT_TRUE(wait_until([&] { return page.model().imported_tree() != nullptr; }));
    const std::string text(kExport);
    // Half of the text leaves its arrays open, so the reader meets the end of the file too early.
    const std::string broken = write_export("broken.json", text.substr(0, text.size() / 2));
    page.open_scan_file(broken);
    ASSERT_TRUE(wait_until([&] { return !page.model().importing(); }));
    EXPECT_TRUE(window.status().startsWith(QStringLiteral("无法读取扫描文件: ")));
    // The message gives the position of the error, so only the word before the number is tested.
    EXPECT_TRUE(window.status().contains(QStringLiteral("byte"))) << window.status().toStdString();
    // The earlier file's tree stays on its card, whole.
    ASSERT_NE(page.model().imported_tree(), nullptr);
    // The broken file must not replace the good tree, not even with the part that could be read
    // before the error.
    EXPECT_EQ(page.model().imported_tree()->file, good);
    EXPECT_EQ(list_of(page).rowCount(), 0);
    EXPECT_TRUE(page.browser().space_bar_shown());

    page.open_scan_file(files.path().toStdString() + "/missing.json");
    ASSERT_TRUE(wait_until([&] { return !page.model().importing(); }));
    // A file that cannot be opened is reported with the system's own error text, and no position.
    EXPECT_EQ(window.status(), QStringLiteral("无法读取扫描文件: No such file or directory"));
}

TEST_F(ScanFilePage, AScanInTheWindowRecordsTheSpaceTaken) {
    emit page.drive_cards().cards().front()->clicked(QByteArray::fromStdString(tree.root));
    emit page.browser().scan_clicked();
    ASSERT_TRUE(wait_until([&] { return window.status().startsWith(QStringLiteral("扫描完成:")); }));
    emit page.browser().size_mode_chosen(SizeMode::usage);
    // The new order may be worked out away from the GUI thread, and the rows compared below have
    // to be the final ones.
    ASSERT_TRUE(wait_until([&] { return !page.browser().list_model().ordering(); }));
    const DiskModel& model = page.model();
    ASSERT_GT(model.row_count(), 0u);
    std::uint64_t files_taking_space = 0;
    // Keyed by path, because row i of the model and row i of the list need not be the same entry.
    std::map<std::string, std::uint64_t> taken;
    for (std::size_t i = 0; i < model.row_count(); ++i) {
        const DiskModel::Row row = model.row(i);
        EXPECT_TRUE(row.size_known()) << row.name;
        // Leaves out directories, and also empty files such as .profile, which take no blocks for
        // data.
        if (!row.is_directory && row.size > 0) ++files_taking_space;
        taken[model.row_path(i)] = row.size;
    }
    // The list shows them largest first by the space taken.
    const FileListModel& list = page.browser().list_model();
    ASSERT_EQ(std::size_t(list.rowCount()), taken.size());
    // Compares neighbours only, which is enough for the whole order. Equal sizes are allowed,
    // since several entries can take the same space.
    for (int r = 1; r < list.rowCount(); ++r) EXPECT_LE(taken[list.path_at(r)], taken[list.path_at(r - 1)]) << r;
    // notes.txt and archive.tar.gz hold data, so they take blocks.
    EXPECT_GE(files_taking_space, 2u);
    // Unlike an opened export, a scan made in the window describes files that are really here.
    EXPECT_TRUE(model.file_actions_allowed());
}

}  // namespace
