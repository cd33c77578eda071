/*
 * Checks that results worked out away from the GUI thread reach the browser's list only while they
 * still apply: a huge listing, a search replaced, left or stopped, and a window closed during a
 * search or a delete. Files are real ones under a DriveTree, while some tests hand the model a
 * tree built in memory. After the awaited end of a job the tests often spin the event loop a
 * little longer, so that a late result would show.
 */
#include "disk_page_support.h"

#include "engines/fileops/file_operations.h"
#include "engines/scan/file_info.h"
#include "widgets/pie_chart_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>

#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr std::uint64_t GiB = 1073741824ULL;

// Makes the temporary directory pass for a mounted drive, so the page can open it like any other.
std::shared_ptr<FakeDiskStats> stats_for(const std::string& root) {
    auto s = std::make_shared<FakeDiskStats>();
    s->add_drive(root, usage_of(100 * GiB, 40 * GiB, 60.0));
    return s;
}

// `count` empty files named f0 … in `dir`.
void make_files(const std::string& dir, int count) {
    make_dir(dir);
    for (int i = 0; i < count; ++i) write_file(dir + "/f" + std::to_string(i), 0);
}

TEST(DiskListWorkers, AHundredThousandEntryFolderListsWithTheRightFirstAndLastRows) {
    DriveTree tree;
    DiskWindow window(stats_for(tree.root));
    DiskPageView& page = window.page();
    page.open_drive(QByteArray::fromStdString(tree.root));

    constexpr int kEntries = 100000;
    auto root = quiva::make_file_info(tree.name(), tree.root, 0, true);
    // Each size from 0 to 9990 occurs 100 times. e999, e1999 and so on share 9990, and e0, e1000
    // up to e99000 share 0, so a stable sort by falling size begins with e999 and ends with
    // e99000.
    for (int i = 0; i < kEntries; ++i) {
        // Sizes repeat, so the stable order of equal sizes shows too.
        const std::uint64_t size = std::uint64_t(i % 1000) * 10;
        root->children.push_back(quiva::make_file_info("e" + std::to_string(i), tree.root + "/e" + std::to_string(i),
                                                       size, false));
        // Keeps the folder's size equal to the sum of its children.
        root->size += size;
    }
    page.model().set_tree(tree.root, {root});
    // Opens the drive a second time, now that the model holds a tree for it: the entries exist
    // only there, not on disk.
    page.open_drive(QByteArray::fromStdString(tree.root));
    ASSERT_EQ(row_count(list_of(page)), kEntries);
    const auto first = rows(list_of(page)).front();
    const auto last = rows(list_of(page)).back();
    EXPECT_EQ(DiskPageView::row_path(first), tree.root + "/e999");  // largest, first seen
    // 9990 / 1024 is 9.756, shown with two decimals.
    EXPECT_EQ(first->text(1), QStringLiteral("9.76 KB"));
    EXPECT_EQ(DiskPageView::row_path(last), tree.root + "/e99000");  // smallest, last seen
    EXPECT_EQ(last->text(1), QStringLiteral("0 B"));
    EXPECT_TRUE(last->text(2).isEmpty());
    // No such file on disk: read on a worker, shown when it answers.
    EXPECT_TRUE(wait_until([&] { return rows(list_of(page)).back()->text(3) == QStringLiteral("--"); }));
    // The full path is the row's tooltip.
    EXPECT_EQ(first.index.data(Qt::ToolTipRole).toString().toStdString(), tree.root + "/e999");
}

TEST(DiskListWorkers, ASearchCancelledByASecondOneShowsOnlyTheSecondsResults) {
    DriveTree tree;
    // All of these names match "f", which gives the first search enough to do to be still running
    // when the second starts.
    make_files(tree.root + "/many", 20000);
    DiskWindow window(stats_for(tree.root));
    DiskPageView& page = window.page();
    page.open_drive(QByteArray::fromStdString(tree.root));

    page.browser().set_search_text(QStringLiteral("f"));
    page.search();
    ASSERT_TRUE(page.is_searching());
    page.browser().set_search_text(QStringLiteral("notes"));
    page.search();
    // Read without a wait, so search() itself has to replace the first search's text.
    EXPECT_EQ(window.status(), QStringLiteral("正在搜索: notes..."));
    ASSERT_TRUE(wait_until([&] { return !page.is_searching(); }));
    QTest::qWait(120);  // a late batch of the first search would land by now
    const auto list = rows(list_of(page));
    // In this tree only notes.txt has "notes" in its name.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(DiskPageView::row_path(list[0]), tree.root + "/notes.txt");
    EXPECT_EQ(window.status(), QStringLiteral("搜索完成，找到 1 个匹配项"));

    // A navigation cancels a running search too: its results never arrive.
    page.browser().set_search_text(QStringLiteral("f"));
    page.search();
    page.open_folder(tree.root);
    EXPECT_FALSE(page.is_searching());
    ASSERT_TRUE(wait_until([&] { return window.status().startsWith(QStringLiteral("当前目录: ")); }));
    QTest::qWait(120);
    // Folder, notes.txt, archive.tar.gz, .profile, txt_old and odd from DriveTree, plus many.
    EXPECT_EQ(row_count(list_of(page)), 7);  // the folder itself, read from disk
    // The trailing slash matters: the row of the folder many itself passes, and a search hit
    // inside it fails.
    for (const auto& row : rows(list_of(page)))
        EXPECT_EQ(DiskPageView::row_path(row).find("/many/"), std::string::npos);
}

TEST(DiskListWorkers, StopEndsASearchWithItsCountAndTheChartKeepsTheSearchedFolder) {
    DriveTree tree;
    make_files(tree.root + "/many", 20000);
    DiskWindow window(stats_for(tree.root));
    DiskPageView& page = window.page();
    // A tree of one file of 10 bytes, so the chart has a slice to compare before and after the
    // search.
    auto root = quiva::make_file_info(tree.name(), tree.root, 10, true);
    root->children.push_back(quiva::make_file_info("notes.txt", tree.root + "/notes.txt", 10, false));
    page.model().set_tree(tree.root, {root});
    page.open_drive(QByteArray::fromStdString(tree.root));
    ASSERT_TRUE(wait_until([&] { return !page.browser().chart().slices().empty(); }));
    const auto chart = page.browser().chart().slices();

    page.browser().set_search_text(QStringLiteral("f"));
    page.search();
    ASSERT_TRUE(page.is_searching());
    page.stop();
    EXPECT_FALSE(page.is_searching());
    // How many matches came in before the stop differs from run to run, so the count is read here
    // and the status and the later list are held against it.
    const int found = row_count(list_of(page));
    EXPECT_EQ(window.status(), QStringLiteral("搜索已停止，找到 %1 个匹配项").arg(found));
    QTest::qWait(150);  // nothing more arrives
    EXPECT_EQ(row_count(list_of(page)), found);
    EXPECT_EQ(page.browser().chart().slices().size(), chart.size());
    EXPECT_EQ(page.browser().chart().slices()[0].label, chart[0].label);
}

TEST(DiskListWorkers, ClosingTheWindowDuringASearchOrADeleteEndsCleanly) {
    DriveTree tree;
    make_files(tree.root + "/many", 20000);
    {
        // Held by pointer so that the test decides when the window is destroyed, while the tree it
        // works on is still there.
        auto window = std::make_unique<DiskWindow>(stats_for(tree.root));
        DiskPageView& page = window->page();
        page.open_drive(QByteArray::fromStdString(tree.root));
        page.browser().set_search_text(QStringLiteral("f"));
        page.search();
        ASSERT_TRUE(page.is_searching());
        window->close();
        window.reset();  // stops and joins the search
    }
    {
        auto window = std::make_unique<DiskWindow>(stats_for(tree.root));
        DiskPageView& page = window->page();
        // The window's factory supplies a null engine for file operations, so the delete needs a
        // real one put in first.
        window->file_operations = std::make_shared<quiva::FileOperations>();
        page.open_drive(QByteArray::fromStdString(tree.root));
        // Answer Yes to the question as soon as it shows, and to the close
        // question ("停止并关闭") while the worker deletes.
        QTimer answer;
        // A modal question would hold up the test's own code, but the event loop keeps running
        // behind it, so a timer can press the button. The same timer serves both questions.
        QObject::connect(&answer, &QTimer::timeout, &answer, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes)->click();
        });
        answer.start(5);
        page.force_delete_path(tree.root + "/many");
        // Without a running job the close below would not meet a delete at all.
        ASSERT_GE(page.jobs.running(), 1);
        window->close();
        window.reset();  // stops the delete between two entries and joins it
    }
    // Nothing goes on deleting once the window is gone.
    auto left = [&] {
        // With an error code, a folder already deleted counts as 0 entries instead of throwing.
        std::error_code ec;
        std::size_t n = 0;
        for (std::filesystem::directory_iterator it(tree.root + "/many", ec), end; !ec && it != end; it.increment(ec))
            ++n;
        return n;
    };
    // The number left depends on how far the delete came; the test asks only that it stays the
    // same for 200 ms.
    const std::size_t after_close = left();
    QTest::qWait(200);
    EXPECT_EQ(left(), after_close);
}

}  // namespace
