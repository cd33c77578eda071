/*
 * Drives the disk page inside a window over a real temporary folder tree and checks what a user
 * would see: rows, status line, chart and progress. Scans, searches and listings finish later
 * through the event loop, so a test starts one by a call on the page, waits for a status text or a
 * flag, and only then reads the list. Drive capacity comes from fake statistics, while the file
 * sizes are read from disk. A drive has to be opened before a scan or search. Two tests also
 * change the process or the system: one forks a child with fewer rights, the other mounts a file
 * system.
 */
#include "disk_page_support.h"

#include "engines/scan/file_info.h"
#include "support/held_listing.h"
#include "widgets/pie_chart_widget.h"
#include "widgets/segmented_progress_bar.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>

#include <sys/mount.h>
#include <sys/wait.h>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t GiB = 1073741824ULL;

// The members depend on their order: the statistics need the tree's path, the window needs the
// statistics, and the page is a reference into the window. Destruction runs backwards, so the
// window is gone before the tree it shows.
class DiskPageTest : public ::testing::Test {
protected:
    DriveTree tree;
    std::shared_ptr<FakeDiskStats> stats = [this] {
        auto s = std::make_shared<FakeDiskStats>();
        // 100 GiB with 40 GiB free is 60 % used. The space bar's 60 and the chart's free slice of
        // 40 GiB are checked against these numbers.
        s->add_drive(tree.root, usage_of(100 * GiB, 40 * GiB, 60.0));
        return s;
    }();
    DiskWindow window{stats};
    DiskPageView& page = window.page();

    // Returns without waiting: the rows are filled in later by the event loop.
    void select_drive() { page.open_drive(QByteArray::fromStdString(tree.root)); }

    // Scans the folder now open and waits for the finished text. A failed ASSERT in here leaves
    // only this helper, so the test itself goes on.
    void scan_and_wait() {
        page.scan();
        ASSERT_TRUE(wait_until([&] { return window.status().startsWith(QStringLiteral("扫描完成:")); }))
            << window.status().toStdString();
    }
    // Relies on the loading text being set inside the call that starts the listing. When no
    // listing is pending it returns at once.
    void wait_for_listing() {
        ASSERT_TRUE(wait_until([&] { return window.status() != QStringLiteral("加载中..."); }));
    }
    std::string at(const std::string& rel) const { return tree.root + "/" + rel; }
    // Waits on the flag and not on a text, because the final status depends on whether something
    // was found.
    void run_search() {
        page.search();
        ASSERT_TRUE(wait_until([&] { return !page.is_searching(); }));
    }
};

TEST_F(DiskPageTest, ScanListsLargestFirstWithShareBarsAndCachesTheTree) {
    ASSERT_TRUE(window.wait_for_cards(1));
    select_drive();
    EXPECT_EQ(*page.model().drive(), tree.root);
    EXPECT_EQ(page.browser().path_text().toStdString(), tree.root);
    EXPECT_TRUE(page.browser_shown());
    // The event loop has not run since the drive was opened, so no row can be there yet.
    EXPECT_EQ(row_count(list_of(page)), 0);
    ASSERT_TRUE(wait_until([&] { return page.browser().space_bar().value == 60; }));

    scan_and_wait();
    EXPECT_FALSE(page.browser().scan_progress_shown());
    // The tree holds 3000 + 2000 + 1000 bytes, and 6000 / 1024 = 5.86.
    EXPECT_EQ(window.status(), QStringLiteral("扫描完成: %1 - 5.86 KB").arg(QString::fromStdString(tree.name())));
    ASSERT_TRUE(tree_of(page, tree.root));
    EXPECT_EQ(tree_of(page, tree.root), page.model().listed_node());

    const auto list = rows(list_of(page));
    ASSERT_EQ(list.size(), 6u);
    // A bar has 12 cells, cut down from the unrounded share. 3000 of 6000 fills 6, but 2000 of
    // 6000 comes out just under 4 and shows 3, and 1000 of 6000 shows 1 where the percentage
    // suggests 2.
    const struct {
        const char* rel;
        const char* name;
        const char* size;
        const char* share;
        bool dir;
    } expected[] = {
        {"Folder", "📁 Folder", "2.93 KB", "██████░░░░░░ 50.0%", true},
        {"notes.txt", "📄 notes.txt", "1.95 KB", "███░░░░░░░░░ 33.3%", false},
        {"archive.tar.gz", "📄 archive.tar.gz", "1000.0 B", "█░░░░░░░░░░░ 16.7%", false},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(DiskPageView::row_path(list[i]), at(expected[i].rel));
        EXPECT_EQ(list[i]->text(0), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(list[i]->text(1), QString::fromUtf8(expected[i].size));
        EXPECT_EQ(list[i]->text(2), QString::fromUtf8(expected[i].share));
        EXPECT_EQ(DiskPageView::row_is_directory(list[i]), expected[i].dir);
        // Read on a worker for the rows shown.
        EXPECT_TRUE(wait_until([&] { return !list[i]->text(3).isEmpty(); }));
        // The time depends on when the tree was made, so only its form is checked.
        EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$").match(list[i]->text(3)).hasMatch())
            << list[i]->text(3).toStdString();
    }
    for (std::size_t i = 3; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->text(1), QStringLiteral("0 B"));
        EXPECT_TRUE(list[i]->text(2).isEmpty());  // a 0-byte entry gets no share bar
    }

    // 100 ms later the chart: five ranks (no "其他": the sixth entry is 0 B) and the free space.
    ASSERT_TRUE(wait_until([&] { return !page.browser().chart().slices().empty(); }));
    const auto& slices = page.browser().chart().slices();
    ASSERT_EQ(slices.size(), 6u);
    EXPECT_EQ(slices[0].label, QStringLiteral("Folder"));
    EXPECT_EQ(slices[0].color, QStringLiteral("#ff2200"));
    EXPECT_EQ(slices[5].label, QStringLiteral("剩余空间"));
    // Free space is the last slice and comes from the fake statistics, not from the scan.
    EXPECT_EQ(slices[5].value, double(40 * GiB));
    const QStringList legend = page.browser().chart().legend_texts();
    ASSERT_EQ(legend.size(), 6);
    EXPECT_EQ(legend[0], QStringLiteral("Folder: 2.93 KB"));
    EXPECT_EQ(legend[5], QStringLiteral("剩余空间: 40.0 GB"));
    // Listing and painting the scan's rows made no handle for them.
    EXPECT_TRUE(page.model().listed_node()->children.only_in_arena());
}

TEST_F(DiskPageTest, DoubleClickEntersAFolderAndUpReturns) {
    select_drive();
    scan_and_wait();
    page.open_row(row_named(list_of(page), at("notes.txt")));  // a file: nothing
    EXPECT_EQ(*page.model().folder(), tree.root);

    page.open_row(row_named(list_of(page), at("Folder")));
    // The text changes within the call, before the event loop runs. wait_for_listing needs this,
    // or it would return before the rows are there.
    EXPECT_EQ(window.status(), QStringLiteral("加载中..."));
    EXPECT_EQ(row_count(list_of(page)), 0);  // the listing itself is deferred
    wait_for_listing();
    EXPECT_EQ(*page.model().folder(), at("Folder"));
    EXPECT_EQ(page.browser().path_text().toStdString(), at("Folder"));
    // The folder's own total, 3000 bytes, taken from the tree of the drive's scan.
    EXPECT_EQ(window.status(), QStringLiteral("当前目录: Folder - 2.93 KB"));
    const auto list = rows(list_of(page));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(DiskPageView::row_path(list[0]), at("Folder/inner.TXT"));
    EXPECT_EQ(list[0]->text(2), QStringLiteral("███████░░░░░ 66.7%"));  // 7.999…, truncated
    // The listed node moves along with the folder, so the model and the path field agree.
    EXPECT_EQ(page.model().listed_node()->path(), at("Folder"));

    page.go_up();
    wait_for_listing();
    EXPECT_EQ(*page.model().folder(), tree.root);
    EXPECT_EQ(row_count(list_of(page)), 6);

}

TEST_F(DiskPageTest, UpStaysOnTheDrive) {
    select_drive();
    scan_and_wait();
    const QString before = window.status();
    page.go_up();  // the drive's own root: nothing above it on this drive
    // Gives a listing started by mistake the time to arrive and change the status or rows checked
    // next.
    QTest::qWait(50);
    EXPECT_EQ(*page.model().folder(), tree.root);
    EXPECT_EQ(window.status(), before);
    EXPECT_EQ(page.model().listed_node(), tree_of(page, tree.root));
}

TEST_F(DiskPageTest, AScanCutShortSaysSoAndAgainWhenItsTreeIsReused) {
    select_drive();
    // Built by hand, since a real scan of this small tree would not run into its time limit. 3000
    // bytes give the 2.93 KB expected below.
    auto root = quiva::make_file_info(tree.name(), tree.root, 3000, true);
    root->children.push_back(quiva::make_file_info("notes.txt", at("notes.txt"), 3000, false));
    root->scan_incomplete = true;
    page.model().set_tree(tree.root, {root});
    // The drive was first opened without a tree. Opening it again picks up the stored one, and the
    // status is right at once, without a wait.
    select_drive();
    const QString expected = QStringLiteral("扫描完成: %1 - 2.93 KB（已达扫描时间上限，结果不完整）")
                                 .arg(QString::fromStdString(tree.name()));
    EXPECT_EQ(window.status(), expected);
    page.show_drives();
    // Clearing the label proves that the text below is written by the reopening and is not left
    // over.
    window.status_label->clear();
    select_drive();
    EXPECT_EQ(window.status(), expected);
    // A complete scan says nothing more.
    root->scan_incomplete = false;
    // The mark is read at each opening from the node that the model shares with this test, so
    // changing it here is enough.
    select_drive();
    EXPECT_EQ(window.status(), QStringLiteral("扫描完成: %1 - 2.93 KB").arg(QString::fromStdString(tree.name())));
}

TEST_F(DiskPageTest, DoubleClickOnAFolderDeletedMeanwhileDoesNothing) {
    select_drive();
    scan_and_wait();
    // The scan's tree still lists the folder, so the row exists although the disk no longer has
    // it. Opening it must leave the list and the current folder alone.
    std::filesystem::remove_all(at("Folder"));
    page.open_row(row_named(list_of(page), at("Folder")));
    EXPECT_EQ(*page.model().folder(), tree.root);
    EXPECT_EQ(row_count(list_of(page)), 6);
}

TEST_F(DiskPageTest, SearchIsCaseInsensitiveFoldersBeforeFilesPerFolder) {
    select_drive();
    // The blanks around the keyword are dropped, and upper case still finds txt_old and notes.txt.
    page.browser().set_search_text("  TXT ");
    page.search();
    EXPECT_TRUE(window.status().startsWith(QStringLiteral("正在搜索:")));
    ASSERT_TRUE(wait_until([&] { return !page.is_searching(); }));
    EXPECT_EQ(window.status(), QStringLiteral("搜索完成，找到 3 个匹配项"));
    const auto list = rows(list_of(page));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(DiskPageView::row_path(list[0]), at("txt_old"));
    EXPECT_EQ(list[0]->text(0), QStringLiteral("📁 txt_old"));
    // A folder found by a search has no size to show, and its type column says folder in place of
    // an extension.
    EXPECT_EQ(list[0]->text(1), QStringLiteral("--"));
    EXPECT_EQ(list[0]->text(2), QStringLiteral("文件夹"));
    EXPECT_EQ(list[0]->text(3).toStdString(), tree.root);  // the folder it is in
    // Search results use a column layout of their own: the fourth column names the containing
    // folder, where a listing shows the time.
    EXPECT_EQ(list_of(page).columnCount(), 5);
    EXPECT_EQ(list_of(page).headerData(3, Qt::Horizontal).toString(), QStringLiteral("所在文件夹"));
    EXPECT_EQ(DiskPageView::row_path(list[1]), at("notes.txt"));
    EXPECT_EQ(list[1]->text(1), QStringLiteral("1.95 KB"));
    EXPECT_EQ(list[1]->text(2), QStringLiteral(".TXT"));
    EXPECT_EQ(DiskPageView::row_path(list[2]), at("Folder/inner.TXT"));  // after the top folder's rows

    // Only the last extension counts, in upper case: archive.tar.gz gives ".GZ". The hit for
    // "profile" gets the general word for a file.
    const struct {
        const char* keyword;
        const char* column2;
    } extensions[] = {{"archive", ".GZ"}, {"profile", "文件"}};
    for (const auto& c : extensions) {
        page.browser().set_search_text(c.keyword);
        run_search();
        ASSERT_EQ(row_count(list_of(page)), 1) << c.keyword;
        EXPECT_EQ(rows(list_of(page))[0]->text(2), QString::fromUtf8(c.column2));
    }

    page.browser().set_search_text("zzz");
    run_search();
    EXPECT_EQ(row_count(list_of(page)), 0);
    EXPECT_EQ(window.status(), QStringLiteral("未找到匹配 'zzz' 的文件或文件夹"));

    // Blanks only: a refresh of the listing.
    page.browser().set_search_text("   ");
    // Blanks are trimmed to an empty keyword, which reloads the folder and starts no search.
    page.search();
    EXPECT_EQ(window.status(), QStringLiteral("目录已刷新"));
    wait_for_listing();
}

TEST_F(DiskPageTest, SearchSkipsUnreadableFoldersAndDoesNotEnterLinkedFolders) {
    // The name contains the keyword, so it would turn up in the results if the locked folder were
    // read after all.
    make_dir(at("Folder/locked/hidden_txt"));
    // The link's own name matches too, which tells "listed" from "entered": the link must be
    // found, but nothing below it.
    std::filesystem::create_directory_symlink(at("Folder"), at("txt_link"));
    select_drive();
    page.browser().set_search_text("txt");
    // As an unprivileged user the locked folder cannot be listed; root can, so
    // the walk runs in a child that drops its rights and reports the paths found.
    std::filesystem::permissions(tree.root, std::filesystem::perms::owner_all |
                                                std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                                std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    std::filesystem::permissions(at("Folder/locked"), std::filesystem::perms::none);
    // Made before the fork so that both processes hold it: the child writes its findings and the
    // parent reads them.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The child has a copy of the page but only the thread that called fork, so the search has to
    // be started there and not before.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The group goes first, because a process that has given up its user rights may no longer
        // change its group. Exit codes 2 and 3 tell a failed drop from a search that never ended.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) _exit(2);
        page.search();
        if (!wait_until([&] { return !page.is_searching(); })) _exit(3);
        std::string out;
        // One path per line with the status last, so the checks below can look for a whole path by
        // including its line break.
        for (const auto& item : rows(list_of(page))) out += DiskPageView::row_path(item) + "\n";
        out += window.status().toStdString();
        (void)!::write(fds[1], out.data(), out.size());
        // _exit skips destructors and exit handlers. A normal return would let the child tear down
        // the fixture and go on running tests beside the parent.
        _exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    // Reads until the child's end closes, which works only because the parent has closed its own
    // write end. Reading comes before waitpid so that a child with much output cannot block on a
    // full pipe.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Restored before the first ASSERT, which could leave the test early with a folder that cannot
    // be cleaned up.
    std::filesystem::permissions(at("Folder/locked"), std::filesystem::perms::owner_all);
    // The output proves nothing unless the child got through, so any other ending stops the test
    // here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(out.find(at("txt_old") + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find(at("txt_link") + "\n"), std::string::npos) << out;  // listed as a folder
    EXPECT_EQ(out.find("hidden_txt"), std::string::npos) << out;            // unreadable: skipped
    EXPECT_EQ(out.find(at("txt_link/inner.TXT")), std::string::npos) << out;  // link not entered
    EXPECT_NE(out.find(at("Folder/inner.TXT")), std::string::npos) << out;
}

TEST_F(DiskPageTest, OddNamesAreListedSearchedAndKeepTheirExactBytes) {
    select_drive();
    scan_and_wait();
    page.open_row(row_named(list_of(page), at("odd")));
    wait_for_listing();
    ASSERT_EQ(row_count(list_of(page)), int(odd_names().size()));
    for (const auto& name : odd_names()) {
        const ListRow item = row_named(list_of(page), at("odd/" + name));
        // Found by its exact bytes, and required to be valid because the next line reads from the
        // row.
        ASSERT_TRUE(item.index.isValid()) << name;
        EXPECT_FALSE(item->text(0).contains(QLatin1Char('\n')));
    }
    // Bytes that are not valid UTF-8 are shown as U+FFFD, while the row's path keeps them, so the
    // file can still be found by its real name.
    EXPECT_NE(row_named(list_of(page), at("odd/bad\xff\xfe-name"))->text(0).indexOf(QChar(0xfffd)), -1);
    EXPECT_EQ(row_named(list_of(page), at("odd/line\nbreak"))->text(0), QStringLiteral("📄 line␊break"));

    // Back to the top, so that each search has to go down into the odd folder to find its name.
    page.open_folder(tree.root);
    wait_for_listing();
    // A leading dash is plain text and not an option, and blanks around a file name survive
    // although those around a keyword are trimmed.
    const struct {
        const char* keyword;
        std::string name;
    } searches[] = {{"-RF", "-rf"}, {"line", "line\nbreak"}, {"spaced", " spaced name "}, {"-name", "bad\xff\xfe-name"}};
    for (const auto& s : searches) {
        page.browser().set_search_text(s.keyword);
        run_search();
        ASSERT_EQ(row_count(list_of(page)), 1) << s.keyword;
        EXPECT_EQ(DiskPageView::row_path(rows(list_of(page))[0]), at("odd/" + s.name));
    }
}

TEST_F(DiskPageTest, StopDuringAScanReportsCancellation) {
    select_drive();
    page.scan();
    EXPECT_TRUE(page.browser().scan_progress_shown());
    EXPECT_EQ(window.status(), QStringLiteral("开始扫描: %1").arg(QString::fromStdString(tree.root)));
    // Called before the event loop has run again, so no finished result can have reached the page
    // yet.
    page.stop();
    EXPECT_EQ(window.status(), QStringLiteral("正在停止扫描..."));
    ASSERT_TRUE(wait_until([&] { return window.status() == QStringLiteral("扫描已取消"); }));
    EXPECT_FALSE(page.browser().scan_progress_shown());
    EXPECT_FALSE(tree_of(page, tree.root));

    // A text that the page never writes, so that any reaction to the second stop would show.
    window.status_label->setText("idle");
    page.stop();  // nothing runs: nothing changes
    EXPECT_EQ(window.status(), QStringLiteral("idle"));
}

TEST_F(DiskPageTest, AStopOnAFolderThatHangsSaysSoWhileThePageAnswersAndCancelsWhenItReturns) {
    // Blocks the listing of the drive's root until release is called, which stands for a folder
    // that does not answer.
    auto held = std::make_shared<HeldListing>(quiva::default_dir_listing(), tree.root);
    // Has to be replaced before the scan starts. The factory holds the listing by shared pointer,
    // so it lives as long as a worker may need it.
    window.disk_scanner = std::make_shared<DiskScannerQt>([held](const std::string& path) {
        quiva::ParallelScan::Options options;
        options.listing = held;
        // No waiting time, so the message about an unanswered folder comes without a delay.
        options.waiting_after = std::chrono::milliseconds(0);
        return new ScanWorker(path, 2, std::move(options));
    });
    select_drive();
    page.scan();
    // The stop has to arrive while the worker is inside the blocked call. An earlier one could
    // cancel the scan before it got there.
    held->wait_entered();
    page.stop();
    EXPECT_EQ(window.status(), QStringLiteral("正在停止扫描..."));
    ASSERT_TRUE(wait_until([&] {
        return window.status() == QStringLiteral("正在停止扫描：等待系统应答一个没有响应的文件夹（如已断开的网络位置）...");
    })) << window.status().toStdString();
    EXPECT_TRUE(page.browser().scan_progress_shown());
    page.scan();  // answered at once: refused while the stop waits
    EXPECT_EQ(window.status(), QStringLiteral("扫描正在进行中..."));

    // The blocked call can return only now, and only then may the page report the scan as
    // cancelled.
    held->release();
    ASSERT_TRUE(wait_until([&] { return window.status() == QStringLiteral("扫描已取消"); }));
    EXPECT_FALSE(page.browser().scan_progress_shown());
    EXPECT_FALSE(tree_of(page, tree.root));
    // The status can change before the worker has ended, so its end is awaited separately.
    ASSERT_TRUE(wait_until([&] { return !window.disk_scanner->is_running(); }));
}

TEST_F(DiskPageTest, SecondScanPressWhileRunningIsRefused) {
    select_drive();
    page.scan();
    // Kept to show that the second press leaves the running worker in place: the same pointer is
    // expected afterwards.
    ScanWorker* first = window.disk_scanner->worker;
    page.scan();
    EXPECT_EQ(window.status(), QStringLiteral("扫描正在进行中..."));
    EXPECT_EQ(window.disk_scanner->worker, first);
    ASSERT_TRUE(wait_until([&] { return window.status().startsWith(QStringLiteral("扫描完成:")); }));
}

TEST_F(DiskPageTest, WindowKeepsRespondingWhileAScanRuns) {
    select_drive();
    page.scan();
    bool handled = false;
    bool running_then = false;
    // Fires on the next pass of the event loop. It writes to local variables by reference, so the
    // wait below must see it run before the test may end.
    QTimer::singleShot(0, &page, [&] {
        handled = true;
        running_then = window.disk_scanner->is_running();
    });
    ASSERT_TRUE(wait_until([&] { return handled; }));
    EXPECT_TRUE(running_then);  // the event loop ran while the scan was still going
    ASSERT_TRUE(wait_until([&] { return !window.disk_scanner->is_running(); }));
}

TEST_F(DiskPageTest, ASubFolderScanIsGraftedIntoTheDrivesTree) {
    select_drive();
    scan_and_wait();
    // Held to show that the second scan changes this same tree and does not put a new one in its
    // place.
    const quiva::FileInfoPtr drive_tree = tree_of(page, tree.root);
    // Written after the first scan, so only a scan of Folder can bring it in: Folder grows from
    // 3000 to 7000 bytes and the drive from 6000 to 10000.
    write_file(at("Folder/more.bin"), 4000);
    page.open_row(row_named(list_of(page), at("Folder")));
    wait_for_listing();
    scan_and_wait();
    // The drive keeps its tree; the folder's subtree and every size above it changed.
    ASSERT_EQ(tree_of(page, tree.root), drive_tree);
    EXPECT_EQ(drive_tree->size, 10000u);
    page.go_up();
    wait_for_listing();
    EXPECT_EQ(window.status(), QStringLiteral("当前目录: %1 - 9.77 KB").arg(QString::fromStdString(tree.name())));
    const auto list = rows(list_of(page));
    ASSERT_EQ(DiskPageView::row_path(list[0]), at("Folder"));
    // 7000 / 1024 = 6.84, shown in the parent's listing without scanning the drive again.
    EXPECT_EQ(list[0]->text(1), QStringLiteral("6.84 KB"));
}

TEST_F(DiskPageTest, ADriveOpenedBeforeAScanIsReadFromDiskWithAHint) {
    // The file makes Folder larger than anything else here, but without a scan its size must still
    // be shown as unknown.
    write_file(at("Folder/big.bin"), 7000);
    select_drive();
    wait_for_listing();
    EXPECT_EQ(window.status(),
              QStringLiteral("当前目录: %1（尚未扫描，文件夹大小未知：点击「◆ 扫描目录」统计）").arg(QString::fromStdString(tree.name())));
    ASSERT_EQ(row_count(list_of(page)), 6);
    const ListRow folder = row_named(list_of(page), at("Folder"));
    ASSERT_TRUE(folder.index.isValid());
    // Two dashes mean unknown. A folder scanned as empty would show "0 B".
    EXPECT_EQ(folder->text(1), QStringLiteral("--"));
    EXPECT_TRUE(folder->text(2).isEmpty());
    // No file gets a share of a total nobody knows.
    EXPECT_TRUE(row_named(list_of(page), at("notes.txt"))->text(2).isEmpty());
    // The chart leaves the unknown sizes out.
    ASSERT_TRUE(wait_until([&] { return !page.browser().chart().slices().empty(); }));
    for (const auto& slice : page.browser().chart().slices()) EXPECT_NE(slice.label, QStringLiteral("Folder"));
}

TEST_F(DiskPageTest, AScanResultLandsOnItsFolderWhenTheUserHasMovedOn) {
    select_drive();
    page.open_folder(at("Folder"));
    wait_for_listing();
    page.scan();
    page.go_up();  // while the scan runs
    // The scan and the listing of the root may finish in either order, so each has its own wait.
    // The short pause after them lets a late update show itself.
    ASSERT_TRUE(wait_until([&] { return !page.model().scanning(); }));
    ASSERT_TRUE(wait_until([&] { return row_named(list_of(page), at("notes.txt")).index.isValid(); }));
    QTest::qWait(50);
    EXPECT_EQ(*page.model().folder(), tree.root);
    EXPECT_EQ(page.browser().path_text().toStdString(), tree.root);
    // The root's rows, not the scanned folder's, are under the root's label.
    EXPECT_TRUE(row_named(list_of(page), at("notes.txt")).index.isValid());
    EXPECT_FALSE(row_named(list_of(page), at("Folder/inner.TXT")).index.isValid());
    // The scan is kept for its folder.
    ASSERT_TRUE(tree_of(page, tree.root));
    // Looked up under the drive, but the stored tree begins at Folder, as nothing above it has
    // been scanned.
    EXPECT_EQ(tree_of(page, tree.root)->path(), at("Folder"));
}

TEST_F(DiskPageTest, AMountInsideTheDriveIsReadFromDiskWhenOpenedAndSearchStaysOnTheDrive) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    make_dir(at("mnt"));
    if (::mount("quiva-test", at("mnt").c_str(), "tmpfs", 0, nullptr) != 0) GTEST_SKIP() << "no tmpfs here";
    // The destructor runs on every way out of the test, failed ASSERTs included, and before the
    // fixture is torn down. MNT_DETACH takes the mount away even if something still uses it.
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{at("mnt")};
    // Written after mounting, so the file lies on the mounted file system and not in the folder
    // beneath it.
    write_file(at("mnt/inside.txt"), 1000);
    select_drive();
    scan_and_wait();
    const ListRow mount = row_named(list_of(page), at("mnt"));
    ASSERT_TRUE(mount.index.isValid());
    // The scan does not cross into the mount, so its size stays unknown. Opening the row reads it
    // from disk.
    EXPECT_EQ(mount->text(1), QStringLiteral("--"));
    EXPECT_TRUE(mount->text(2).isEmpty());
    page.open_row(mount);
    ASSERT_TRUE(wait_until([&] { return row_named(list_of(page), at("mnt/inside.txt")).index.isValid(); }));
    EXPECT_EQ(window.status(), QStringLiteral("当前目录: mnt - 1000.0 B"));

    page.open_folder(tree.root);
    wait_for_listing();
    page.browser().set_search_text("inside");
    page.search();
    ASSERT_TRUE(wait_until([&] { return !page.is_searching(); }));
    // The keyword matches inside.txt, so no rows means that the search did not enter the mount
    // either.
    EXPECT_EQ(row_count(list_of(page)), 0);
}

TEST_F(DiskPageTest, ProgressTextsAndMissingPath) {
    select_drive();
    // Begun on the model alone, so no worker runs and the reports below are the only ones to
    // arrive.
    const auto ticket = page.model().begin_scan();
    ASSERT_TRUE(ticket);
    // The remaining time is cut to whole seconds: 12.7 gives 12 and 0.4 gives 0. Exactly 0.0 means
    // no estimate and leaves the bracket out.
    const struct {
        double eta;
        const char* text;
    } cases[] = {{12.7, "扫描中 (预计剩余: 12秒)"}, {0.4, "扫描中 (预计剩余: 0秒)"}, {0.0, "扫描中"}};
    for (const auto& c : cases) {
        page.model().scan_progress(*ticket, 42, "扫描中", c.eta);
        EXPECT_EQ(window.status(), QString::fromUtf8(c.text));
        EXPECT_EQ(page.browser().scan_progress_value(), 42);
    }
    // A report of another scan changes nothing.
    page.model().scan_progress(ScanTicket{ticket->id + 100, ticket->drive, ticket->path}, 7, "old", 0);
    EXPECT_EQ(page.browser().scan_progress_value(), 42);
    // Ends the scan begun above, so that the last message comes from the missing path and not from
    // a scan still running.
    page.model().scan_failed(*ticket, "扫描已取消");
    page.show_drives();
    page.scan();
    EXPECT_EQ(window.status(), QStringLiteral("错误: 未选择扫描路径"));
}

}  // namespace
