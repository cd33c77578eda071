/*
 * Drives a whole disk window over a real scan of a small folder tree. The fixture scans the tree,
 * hands the result to the page's model and opens the drive; the tests then click buttons, list
 * items and map cells as a user would. The panel of largest files, the treemap and the file list
 * answer later through the event loop, so the tests wait for a signal or a condition before they
 * look at the result.
 */
#include "app/disk/browse_extras.h"
#include "app/disk/largest_files_panel.h"
#include "app/disk/treemap_view.h"
#include "disk_page/disk_page_support.h"
#include "engines/scan/parallel_scan.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The members are built in this order because each later one needs an earlier one: window takes
// stats, and page refers into window.
struct ScannedPage : ::testing::Test {
    DriveTree tree;
    std::shared_ptr<FakeDiskStats> stats = [] {
        auto s = std::make_shared<FakeDiskStats>();
        return s;
    }();
    DiskWindow window{stats};
    DiskPageView& page = window.page();

    // The drive's scan, shown as the page shows a finished scan.
    void show_scanned_drive() {
        quiva::ParallelScan::Options options;
        options.max_scan_time = 30;
        quiva::ParallelScan scan(tree.root, 2, options);
        quiva::FileInfoPtr root;
        quiva::ScanCallbacks callbacks;
        // The result is taken by reference into root, which is read right after run() returns, so
        // the report has to come during that call.
        callbacks.result = [&](quiva::FileInfoPtr t) { root = std::move(t); };
        scan.run(callbacks);
        // A failed ASSERT in a helper leaves the helper alone and not the test, so a test would go
        // on with no drive open.
        ASSERT_TRUE(root);
        page.model().set_tree(tree.root, {root});
        page.model().open_drive(tree.root);
    }
    std::string current_row_path() const { return DiskPageView::row_path(page.browser().list()->currentIndex()); }
};

}  // namespace

TEST_F(ScannedPage, OpeningALargestFileGoesToItsFolderAndSelectsIt) {
    show_scanned_drive();
    BrowseExtras& extras = page.browser().extras();
    // The spy exists before the click, so the signal cannot be missed however soon the search
    // ends.
    QSignalSpy found(extras.largest, &LargestFilesPanel::found);
    extras.largest_button->click();
    ASSERT_TRUE(found.wait(10000));
    const auto& files = extras.largest->files();
    ASSERT_EQ(files.size(), 4u);  // the empty files are left out
    EXPECT_EQ(files[0].size, 2000u);
    EXPECT_EQ(files[3].path, tree.root + "/Folder/deep/x.bin");

    // Emits the list's own signal in place of a double click. Item 3 stands for files()[3], the
    // smallest of the four, which lies two folders below the drive.
    emit extras.largest->list()->itemActivated(extras.largest->list()->topLevelItem(3), 0);
    // The file can be selected only once its folder is listed, so the path of the current row is
    // what to wait for. The panel has closed itself by then.
    ASSERT_TRUE(wait_until([&] { return current_row_path() == tree.root + "/Folder/deep/x.bin"; }));
    EXPECT_EQ(*page.model().folder(), tree.root + "/Folder/deep");
    EXPECT_FALSE(extras.largest_button->isChecked());
    EXPECT_FALSE(extras.showing_largest());
}

TEST_F(ScannedPage, TheTreemapReplacesTheDonutAndAClickEntersAFolder) {
    show_scanned_drive();
    BrowseExtras& extras = page.browser().extras();
    // The window needs its size and has to be visible first, since the cells are laid out to fit
    // the map's area.
    window.resize(1400, 900);
    window.show();
    QSignalSpy drawn(extras.treemap, &TreemapView::drawn);
    extras.treemap_button->click();
    // The button names the view a click would bring, not the one shown: the donut while the map is
    // up, and the treemap again after the second click.
    EXPECT_EQ(extras.treemap_button->text(), QStringLiteral("◆ 环形图"));
    ASSERT_TRUE(drawn.wait(10000));
    EXPECT_GT(extras.treemap->cell_count(), 3);

    // Somewhere in the map lies "Folder"; a click there enters it.
    auto point_of = [&](const std::string& folder) {
        const QSize size = extras.treemap->size();
        for (int x = 2; x < size.width(); x += 4)
            for (int y = 2; y < size.height(); y += 4)
                if (extras.treemap->folder_at({x, y}).toStdString() == folder) return QPoint(x, y);
        return QPoint(-1, -1);
    };
    const QPoint inside_folder = point_of(tree.root + "/Folder");
    ASSERT_GE(inside_folder.x(), 0);
    EXPECT_TRUE(extras.treemap->text_at(inside_folder).contains(QStringLiteral("Folder")));
    QTest::mouseClick(extras.treemap, Qt::LeftButton, {}, inside_folder);
    ASSERT_TRUE(wait_until([&] { return page.model().folder() == tree.root + "/Folder"; }));
    // The map follows the listed folder.
    ASSERT_TRUE(drawn.wait(10000));
    // The map now shows the inside of "Folder", so its sub-folder has cells of its own, which
    // proves the cells were laid out again and not merely kept.
    EXPECT_GE(point_of(tree.root + "/Folder/deep").x(), 0);
    EXPECT_LT(point_of(tree.root + "/Folder").x(), 0);  // the map's own folder

    extras.treemap_button->click();
    EXPECT_EQ(extras.treemap_button->text(), QStringLiteral("◆ 树图"));
    // Going back to the donut empties the map, so no cells of an old folder are left behind it.
    EXPECT_EQ(extras.treemap->cell_count(), 0);
}

TEST_F(ScannedPage, SizesAndTimesShowWholeAtTheDefaultSizeAndOnASmallScreen) {
    show_scanned_drive();
    page.open_drive(QByteArray::fromStdString(tree.root));
    FileListView* list = page.browser().list();
    const QFontMetrics metrics(list->font());
    // A cell's text has the item's padding (5 px a side) and the style's text margins around it.
    const int room = 2 * 5 + 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    auto whole = [&](int column, const QString& text) {
        return metrics.horizontalAdvance(text) + room <= list->header()->sectionSize(column);
    };
    // The time stands in column 3 of a listing and column 4 of search rows, hence the parameter.
    // Times are filled in after the rows appear, so the first one is waited for. The two fixed
    // texts are long ones that the small test files would not produce themselves.
    auto check_rows = [&](int time_column, const char* where) {
        ASSERT_GT(row_count(list_of(page)), 0) << where;
        ASSERT_TRUE(wait_until([&] { return !rows(list_of(page))[0].text(time_column).isEmpty(); })) << where;
        EXPECT_TRUE(whole(1, QStringLiteral("1023.99 MB"))) << where;
        EXPECT_TRUE(whole(time_column, QStringLiteral("2026-12-31 23:59"))) << where;
        for (const ListRow& row : rows(list_of(page))) {
            EXPECT_TRUE(whole(1, row.text(1))) << where << " " << row.text(1).toStdString();
            EXPECT_TRUE(whole(time_column, row.text(time_column))) << where << " " << row.text(time_column).toStdString();
        }
    };
    for (const QSize size : {QSize(1400, 900), QSize(1366, 768)}) {
        window.resize(size);
        window.show();
        // In the second round this also waits until the refresh below has brought the listing back
        // in place of the search rows.
        ASSERT_TRUE(wait_until([&] { return page.model().source() == DiskModel::Source::tree; }));
        // Gives the event loop a moment to settle the column widths before they are measured.
        QTest::qWait(20);
        check_rows(3, "listing");
        page.browser().set_search_text(QStringLiteral("txt"));
        page.search();
        ASSERT_TRUE(wait_until([&] { return !page.is_searching() && row_count(list_of(page)) > 0; }));
        QTest::qWait(20);
        check_rows(4, "search");
        page.refresh();
    }
}
