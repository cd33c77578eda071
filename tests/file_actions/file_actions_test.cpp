/*
 * Runs the disk page's delete, force delete, recycle, open and context menu actions against a real
 * temporary folder tree and checks the disk, the cached scan tree, the visible rows and the status
 * text. A test that needs the cached tree scans first, then creates a BoxAnswerer before calling
 * the action, because the question is answered while that call is still running. After that,
 * settle() brings in the worker's result, and wait_for_listing() lets the deferred refresh run.
 * Checks on the action's own message belong between those two, since the refresh overwrites it.
 */
#include "file_actions/file_actions_support.h"

#include "engines/scan/file_info.h"
#include "widgets/theme.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

using Answer = BoxAnswerer::Answer;

namespace {

bool exists(const std::string& path) {
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // gone.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

class FileActionsTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared: the statistics need the tree's root, the
    // window needs the statistics, and page refers into the window. Reordering them would read
    // members that are not built yet.
    DriveTree tree;
    std::shared_ptr<FakeDiskStats> stats = one_drive_stats(tree.root);
    DiskWindow window{stats};
    DiskPageView& page = window.page();

    void SetUp() override {
        window.file_operations = std::make_shared<quiva::FileOperations>();
        page.open_drive(QByteArray::fromStdString(tree.root));
    }
    // QTemporaryDir decodes names lossily and so cannot remove one that is not
    // UTF-8; the tree goes by its exact bytes first.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(tree.root, ec);
    }
    void scan_and_wait() {
        page.scan();
        // A failed ASSERT in a helper returns only from the helper; the test body carries on after
        // it.
        ASSERT_TRUE(wait_until([&] { return window.status().startsWith(QStringLiteral("扫描完成:")); }))
            << window.status().toStdString();
    }
    // Until the deferred listing has replaced the action's message.
    void wait_for_listing() {
        // A status left over from an earlier listing already satisfies this, so it shows a new
        // listing only if some other message stood there before.
        ASSERT_TRUE(wait_until([&] {
            return window.status().startsWith(QStringLiteral("当前目录: ")) ||
                   window.status() == QStringLiteral("该目录为空或无法访问");
        })) << window.status().toStdString();
    }
    void search(const QString& keyword) {
        page.browser().set_search_text(keyword);
        page.search();
        ASSERT_TRUE(wait_until([&] { return !page.is_searching(); }));
    }
    // Until the action's worker has reported and its result is shown, and no
    // further: the deferred listing that follows has not run yet.
    void settle() {
        // The loop sleeps instead of running the event loop, so timers and queued calls stay
        // pending while the worker finishes. The 20 second limit turns a stuck worker into a
        // failed assertion.
        QElapsedTimer t;
        t.start();
        while (page.jobs.running() > 0 && t.elapsed() < 20000) QThread::msleep(2);
        ASSERT_EQ(page.jobs.running(), 0);
        // Delivers only the queued calls addressed to page, which is how the worker's result
        // arrives. It relies on the worker posting that result before running() drops to 0. If the
        // result opens a warning, that box runs its own event loop, so a live BoxAnswerer can
        // still answer it here.
        QCoreApplication::sendPostedEvents(&page, QEvent::MetaCall);
    }
    std::string at(const std::string& rel) const { return tree.root + "/" + rel; }
    quiva::FileInfoPtr cached() { return tree_of(page, tree.root); }
    quiva::FileInfoPtr cached_node(const std::string& rel) { return quiva::find_node(cached(), at(rel)); }
    std::vector<std::string> listed_paths() {
        // Paths come out in row order, so comparing two of these lists also checks that the
        // sorting did not change.
        std::vector<std::string> out;
        for (const auto& item : rows(list_of(page))) out.push_back(DiskPageView::row_path(item));
        return out;
    }
    bool listed(const std::string& rel) {
        const auto paths = listed_paths();
        return std::find(paths.begin(), paths.end(), at(rel)) != paths.end();
    }
};

using ActionRun = void (*)(DiskPageView&, const std::string&);
// Lambdas without captures convert to plain function pointers, so the three actions can sit in
// constant tables and be run by the same loop.
const ActionRun kDelete = [](DiskPageView& p, const std::string& path) { p.delete_path(path); };
const ActionRun kForceDelete = [](DiskPageView& p, const std::string& path) { p.force_delete_path(path); };
const ActionRun kRecycle = [](DiskPageView& p, const std::string& path) { p.move_to_recycle_bin(path); };

struct Action {
    ActionRun run;
    const char* title;
    const char* text;  // %1 is the name
};

// The order matters: EnterAndEscapeAnswerNoToTheIrreversibleQuestions picks entries 0 and 1 as the
// irreversible actions and entry 2 as the recycle bin.
const Action kActions[] = {
    {kDelete, "确认删除", "确定要删除 %1 吗？"},
    {kForceDelete, "确认强制删除", "确定要强制删除 %1 吗？\n此操作无法撤销！"},
    {kRecycle, "确认移动", "确定要将 %1 移到回收站吗？"},
};

}  // namespace

TEST_F(FileActionsTest, NoOrClosingTheQuestionDeletesNothing) {
    scan_and_wait();
    const auto before = listed_paths();
    for (const Action& action : kActions) {
        for (Answer answer : {Answer::no, Answer::close}) {
            // A marker text: if a declined action wrote any message, the last check of the loop
            // would no longer find it.
            window.status_label->setText(QStringLiteral("unchanged"));
            BoxAnswerer boxes({answer});
            action.run(page, at("notes.txt"));
            settle();
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_EQ(boxes.seen[0].title, QString::fromUtf8(action.title));
            EXPECT_EQ(boxes.seen[0].text, QString::fromUtf8(action.text).arg(QStringLiteral("notes.txt")));
            EXPECT_TRUE(exists(at("notes.txt")));
            EXPECT_EQ(listed_paths(), before);
            EXPECT_TRUE(cached_node("notes.txt"));
            EXPECT_EQ(window.status(), QStringLiteral("unchanged"));
        }
    }
}

TEST_F(FileActionsTest, DeletingAFileRemovesItsRowAndEveryFolderAboveShrinks) {
    scan_and_wait();
    const std::uint64_t root_size = cached()->size;
    // Has to exist before the action starts, because delete_path does not return until its
    // question has been answered.
    BoxAnswerer boxes({Answer::yes});
    page.delete_path(at("notes.txt"));
    settle();
    // Checked before wait_for_listing, which waits for exactly the moment this message is
    // replaced.
    EXPECT_EQ(window.status(), QStringLiteral("文件已删除"));
    EXPECT_FALSE(exists(at("notes.txt")));
    EXPECT_FALSE(cached_node("notes.txt"));
    wait_for_listing();
    EXPECT_FALSE(listed("notes.txt"));
    EXPECT_TRUE(listed("Folder"));
    // The tree holds 6000 bytes and notes.txt is 2000 of them, which leaves 4000; 4000 / 1024
    // gives the 3.91 KB in the status below.
    EXPECT_EQ(cached()->size, root_size - 2000);
    EXPECT_EQ(window.status(), QStringLiteral("当前目录: %1 - 3.91 KB").arg(QString::fromStdString(tree.name())));
    // Shares follow the remaining total: Folder is 3000 of 4000.
    EXPECT_EQ(row_named(list_of(page), at("Folder"))->text(2), QStringLiteral("█████████░░░ 75.0%"));
}

TEST_F(FileActionsTest, ForceDeletingAFolderPrunesItsWholeSubtree) {
    scan_and_wait();
    BoxAnswerer boxes({Answer::yes});
    page.force_delete_path(at("Folder"));
    settle();
    EXPECT_EQ(boxes.seen.at(0).text, QStringLiteral("确定要强制删除 Folder 吗？\n此操作无法撤销！"));
    EXPECT_EQ(window.status(), QStringLiteral("文件夹已强制删除"));
    EXPECT_FALSE(exists(at("Folder")));
    EXPECT_FALSE(cached_node("Folder"));
    // A lookup below the removed folder has to fail as well, so no descendant stays reachable from
    // the root.
    EXPECT_FALSE(cached_node("Folder/deep/x.bin"));
    // Folder accounts for 3000 of the 6000 bytes, so half the total remains.
    EXPECT_EQ(cached()->size, 3000u);
    wait_for_listing();
    EXPECT_FALSE(listed("Folder"));
}

TEST_F(FileActionsTest, ASearchResultIsPrunedWhereverItSitsAndLeavesTheResults) {
    scan_and_wait();
    // Taken before the deletion and kept, so the size and child checks further down show that
    // pruning changes the existing nodes in place rather than building a new tree.
    const quiva::FileInfoPtr folder = cached_node("Folder");
    ASSERT_TRUE(folder);
    search(QStringLiteral("inner"));
    ASSERT_EQ(listed_paths(), std::vector<std::string>{at("Folder/inner.TXT")});

    BoxAnswerer boxes({Answer::yes});
    page.delete_path(at("Folder/inner.TXT"));
    settle();
    EXPECT_FALSE(exists(at("Folder/inner.TXT")));
    EXPECT_FALSE(cached_node("Folder/inner.TXT"));
    // inner.TXT is 2000 bytes: Folder drops from 3000 to 1000 and the root from 6000 to 4000, with
    // the deep folder as the one remaining child.
    EXPECT_EQ(folder->size, 1000u);
    EXPECT_EQ(cached()->size, 4000u);
    EXPECT_EQ(folder->children.size(), 1u);
    // Runs the event loop long enough for deferred work to happen. The list must still show search
    // results afterwards, not the listing of a folder.
    QTest::qWait(50);
    EXPECT_TRUE(list_of(page).is_search());
    EXPECT_TRUE(listed_paths().empty());
}

// No scan is done here, so the row has to go without a cached tree to prune. The message also has
// to outlast the wait, because a search view is not followed by a folder listing that would
// replace it.
TEST_F(FileActionsTest, ASearchResultWithoutATreeLeavesTheList) {
    search(QStringLiteral("notes"));
    ASSERT_EQ(listed_paths(), std::vector<std::string>{at("notes.txt")});
    BoxAnswerer boxes({Answer::yes});
    page.delete_path(at("notes.txt"));
    settle();
    EXPECT_FALSE(exists(at("notes.txt")));
    EXPECT_EQ(window.status(), QStringLiteral("文件已删除"));
    QTest::qWait(50);
    EXPECT_TRUE(listed_paths().empty());
    EXPECT_EQ(window.status(), QStringLiteral("文件已删除"));
}

TEST_F(FileActionsTest, AfterTheLastChildGoesASearchResultIsStillPruned) {
    scan_and_wait();
    page.open_folder(at("Folder/deep"));
    wait_for_listing();
    {
        // The inner scope ends this answerer before the next one is created. Two live ones would
        // both poll the same box, and the answers would no longer match the questions.
        BoxAnswerer boxes({Answer::yes});
        page.delete_path(at("Folder/deep/x.bin"));
        settle();
    }
    wait_for_listing();
    EXPECT_EQ(window.status(), QStringLiteral("该目录为空或无法访问"));
    // The page still stands in the emptied Folder/deep, while the file found lies directly under
    // the root, so pruning must not depend on the folder being shown.
    search(QStringLiteral("archive"));
    BoxAnswerer boxes({Answer::yes});
    page.move_to_recycle_bin(at("archive.tar.gz"));
    settle();
    EXPECT_EQ(boxes.seen.at(0).text, QStringLiteral("确定要将 archive.tar.gz 移到回收站吗？"));
    EXPECT_FALSE(exists(at("archive.tar.gz")));
    EXPECT_FALSE(cached_node("archive.tar.gz"));
}

TEST_F(FileActionsTest, FailuresShowTheirWarningAndChangeNothing) {
    scan_and_wait();
    const auto before = listed_paths();
    // Gone behind the program's back: every operation reports the missing path.
    std::filesystem::remove(at("notes.txt"));
    const struct {
        ActionRun run;
        const char* warning;
    } cases[] = {
        {kDelete, "删除失败"},
        {kForceDelete, "删除失败"},
        {kRecycle, "移动失败"},
    };
    for (const auto& c : cases) {
        window.status_label->setText(QStringLiteral("unchanged"));
        // The first answer accepts the question and the second dismisses the warning; both boxes
        // have to be done by the time settle returns.
        BoxAnswerer boxes({Answer::yes, Answer::ok});
        c.run(page, at("notes.txt"));
        settle();
        ASSERT_EQ(boxes.seen.size(), 2u);
        EXPECT_EQ(boxes.seen[1].title, QString::fromUtf8(c.warning));
        EXPECT_EQ(boxes.seen[1].text, QStringLiteral("路径不存在"));
        EXPECT_EQ(boxes.seen[1].icon, QMessageBox::Warning);
        // The node stays although the file is already gone from disk: a failed operation leaves
        // the cache alone, and only a success prunes it.
        EXPECT_TRUE(cached_node("notes.txt"));
        EXPECT_EQ(listed_paths(), before);
        EXPECT_EQ(window.status(), QStringLiteral("unchanged"));
    }
}

TEST_F(FileActionsTest, TheRecycleBinMoveLandsInTheTemporaryTrash) {
    scan_and_wait();
    BoxAnswerer boxes({Answer::yes});
    page.move_to_recycle_bin(at("archive.tar.gz"));
    settle();
    EXPECT_EQ(window.status(), QStringLiteral("已移动到回收站"));
    EXPECT_FALSE(exists(at("archive.tar.gz")));
    // temp_trash_home sets this variable while static objects are built, before any test runs. It
    // must be set, since a std::string cannot be made from a null pointer.
    const std::string trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash/files/archive.tar.gz";
    EXPECT_TRUE(exists(trash));
    std::filesystem::remove(trash);
    EXPECT_FALSE(cached_node("archive.tar.gz"));
}

TEST_F(FileActionsTest, WithoutTheEngineTheActionWarnsAndChangesNothing) {
    scan_and_wait();
    // The question is still asked without an engine; the failure comes only after the user has
    // agreed, hence two answers.
    window.file_operations.reset();
    BoxAnswerer boxes({Answer::yes, Answer::ok});
    page.delete_path(at("notes.txt"));
    settle();
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[1].title, QStringLiteral("删除失败"));
    EXPECT_TRUE(exists(at("notes.txt")));
    EXPECT_TRUE(cached_node("notes.txt"));
}

TEST_F(FileActionsTest, OpenListsFoldersAndHandsFilesToTheOpenerByTheirBytes) {
    scan_and_wait();
    auto opener = std::make_shared<FakeOpener>();
    page.opener = opener;
    // The bytes ff and fe are not valid UTF-8. A trip through QString would replace them, so the
    // equality check below fails if the path is converted on its way to the opener.
    const std::string odd = at("odd/bad\xff\xfe-name");
    page.open_path(odd);
    page.open_path(at("notes.txt"));
    ASSERT_TRUE(wait_until([&] { return opener->opened().size() == 2; }));
    // Each open runs on its own worker: their order is not fixed.
    std::vector<std::string> opened = opener->opened();
    std::sort(opened.begin(), opened.end());
    std::vector<std::string> expected{odd, at("notes.txt")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);

    page.open_path(at("Folder"));
    // The model names the new folder as soon as open_path returns, before its listing has arrived.
    EXPECT_EQ(*page.model().folder(), at("Folder"));
    wait_for_listing();
    EXPECT_TRUE(listed("Folder/inner.TXT"));

    // A folder the tree does not know is read from disk.
    std::filesystem::create_directory(at("Folder/new"));
    write_file(at("Folder/new/n.txt"), 10);
    page.open_path(at("Folder/new"));
    wait_for_listing();
    EXPECT_TRUE(listed("Folder/new/n.txt"));
}

TEST_F(FileActionsTest, AnOpenerThatFailsOrAMissingFileShowsTheOpenWarning) {
    auto opener = std::make_shared<FakeOpener>();
    opener->answer = {false, "xdg-open: no method available for opening 'notes.txt'"};
    page.opener = opener;
    // Lets the listing started by SetUp finish first; otherwise its message could replace the
    // warning text compared with the status below.
    wait_for_listing();
    BoxAnswerer boxes({Answer::ok, Answer::ok});
    page.open_path(at("notes.txt"));
    ASSERT_TRUE(wait_until([&] { return boxes.seen.size() == 1; }));
    EXPECT_EQ(boxes.seen[0].title, QStringLiteral("打开失败"));
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("无法打开文件: xdg-open: no method available for opening 'notes.txt'"));
    EXPECT_EQ(window.status(), boxes.seen[0].text);

    page.open_path(at("missing.txt"));
    ASSERT_TRUE(wait_until([&] { return boxes.seen.size() == 2; }));
    EXPECT_EQ(boxes.seen[1].text, QStringLiteral("无法打开文件: ") + QString::fromLocal8Bit(std::strerror(ENOENT)));
    // Still one call: the missing file was reported without reaching the opener, so its text comes
    // from the system error instead of the opener's answer.
    EXPECT_EQ(opener->opened().size(), 1u);
}

TEST_F(FileActionsTest, EnterAndEscapeAnswerNoToTheIrreversibleQuestions) {
    scan_and_wait();
    for (const auto* action : {&kActions[0], &kActions[1]}) {
        // Enter presses the default button and Escape the escape button, so a surviving file after
        // a single box shows that both lead to No.
        for (const Answer key : {Answer::enter, Answer::escape}) {
            BoxAnswerer boxes({key});
            action->run(page, at("notes.txt"));
            settle();
            ASSERT_EQ(boxes.seen.size(), 1u) << action->title;
            EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Warning) << action->title;
            EXPECT_EQ(boxes.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
            EXPECT_TRUE(exists(at("notes.txt"))) << action->title;
        }
    }
    // The trash keeps its plain question with Yes and No.
    BoxAnswerer boxes({Answer::no});
    kActions[2].run(page, at("notes.txt"));
    settle();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Question);
    EXPECT_EQ(boxes.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(exists(at("notes.txt")));
}

TEST_F(FileActionsTest, TheContextMenuHasItsEntriesAndStyleAndOnlyOpensOnARow) {
    scan_and_wait();
    // Fixed sizes keep the rows visible for clicking and leave blank space under the last one,
    // which the check further down needs.
    window.resize(1200, 900);
    page.browser().list()->resize(600, 800);
    // The menu of the row at `point`, read (and its entry `act` chosen, if any) once it is up.
    struct Seen {
        QObject* parent = nullptr;
        QStringList texts;
        QString style;
    };
    auto open_menu_at = [&](const QPoint& point, int act) {
        Seen seen;
        // Scheduled before the menu opens, because show_context_menu returns only once the menu is
        // gone. The callback uses the locals by reference, so it counts on firing while that call
        // is still running.
        QTimer::singleShot(50, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (popup == nullptr) return;
            seen.parent = popup->parent();
            seen.style = popup->styleSheet();
            // Separators are recorded too, so positions in texts match those in actions(), and act
            // counts separators: 0 is the open entry, 1 the separator, 2 the delete entry.
            for (QAction* a : popup->actions()) seen.texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
            if (act < 0) {
                popup->close();
                return;
            }
            popup->setActiveAction(popup->actions()[act]);
            QTest::keyClick(popup, Qt::Key_Return);
        });
        page.show_context_menu(point);
        return seen;
    };
    auto center_of = [&](const std::string& path) {
        return page.browser().list()->visualRect(row_named(list_of(page), path)).center();
    };

    {
        BoxAnswerer boxes({Answer::no});
        const Seen menu = open_menu_at(center_of(at("notes.txt")), 2);
        EXPECT_EQ(menu.parent, &window);
        EXPECT_EQ(menu.texts, (QStringList{"打开", "|", "删除", "强制删除", "移到回收站"}));
        const auto c = CYBERPUNK_COLORS;
        EXPECT_TRUE(menu.style.contains(QStringLiteral("background-color: %1; border: 1px solid %2; color: %3;")
                                            .arg(c["bg_secondary"], c["border"], c["text_primary"])));
        EXPECT_TRUE(menu.style.contains(QStringLiteral("padding: 8px 20px;")));
        EXPECT_TRUE(menu.style.contains(QStringLiteral("QMenu::item:selected { background-color: %1; color: %2; }")
                                            .arg(c["accent_light"], c["accent"])));
        ASSERT_TRUE(wait_until([&] { return boxes.seen.size() == 1; }));
        EXPECT_EQ(boxes.seen[0].text, QStringLiteral("确定要删除 notes.txt 吗？"));
        settle();
        EXPECT_TRUE(exists(at("notes.txt")));
    }

    // Below the last row there is nothing to act on.
    const QPoint below(10, page.browser().list()->viewport()->height() - 2);
    // Guards the premise: if a row reached down to this point, the menu would rightly open and the
    // next check would mean nothing.
    ASSERT_FALSE(page.browser().list()->indexAt(below).isValid());
    page.show_context_menu(below);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // On a row the menu opens at the row; closing it does nothing.
    const ListRow first = rows(list_of(page))[0];
    // A negative act closes the menu without choosing an entry, so no answerer is needed.
    const Seen closed = open_menu_at(page.browser().list()->visualRect(first).center(), -1);
    EXPECT_EQ(closed.texts.size(), 5);
    EXPECT_TRUE(exists(DiskPageView::row_path(first)));
}
