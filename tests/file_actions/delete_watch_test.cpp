// What the page says before a delete, what it refuses, how a running delete
// shows and stops, and closing the window during one.
#include "file_actions/file_actions_support.h"

#include "app/disk/delete_facts.h"
#include "app/disk/delete_progress_panel.h"
#include "engines/scan/file_info.h"
#include "engines/scan/format_size.h"
#include "widgets/animated_button.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>

namespace {

// Hands each message box the code under test opens to the next step of a
// script; a step returns false to be called again later (to wait for a text).
class BoxScript : public QObject {
public:
    using Step = std::function<bool(QMessageBox&)>;
    // A modal box runs its own event loop inside the call that opened it, so the test cannot
    // continue until the box closes. The timer keeps firing in that loop and answers from there,
    // which is why a script must exist before the call that opens its first box.
    explicit BoxScript(std::vector<Step> steps) : _steps(std::move(steps)) {
        connect(&_timer, &QTimer::timeout, this, [this] { poll(); });
        _timer.start(5);
    }
    int boxes = 0;
    // Says only that no step is left over. Boxes beyond the script are closed and show up in the
    // count of boxes alone.
    bool all_used() const { return _next == _steps.size(); }

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // An answered box can still be the active one at the next tick. Without this check it
        // would use up the step meant for the next box.
        if (box == nullptr || box == _answered) return;
        // A step that returns false meets the same box again 5 ms later; remembering the box keeps
        // it from being counted twice.
        if (box != _current) {
            _current = box;
            ++boxes;
        }
        // Closing an unexpected box lets the blocked call return, so the test can fail on its
        // checks instead of hanging.
        if (_next >= _steps.size()) {
            box->close();
        } else if (!_steps[_next](*box)) {
            return;
        } else {
            ++_next;
        }
        _answered = box;
    }
    std::vector<Step> _steps;
    std::size_t _next = 0;
    // QPointer turns null when a box is destroyed, so a later box at the same address is not
    // mistaken for the old one.
    QPointer<QMessageBox> _current;
    QPointer<QMessageBox> _answered;
    QTimer _timer;
};

// Stores the texts before the click, while the box is still open, joined as "text|informative
// text". The button must be one the box has, and the vector must outlive the script.
BoxScript::Step answer(QMessageBox::StandardButton button, std::vector<QString>* texts = nullptr) {
    return [button, texts](QMessageBox& box) {
        if (texts) texts->push_back(box.text() + "|" + box.informativeText());
        box.button(button)->click();
        return true;
    };
}

// Counts files and folders at every depth but not the top folder itself, the same way as the
// counts shown by the page.
std::uint64_t entries_below(const std::string& top) {
    std::uint64_t n = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(top); it != std::filesystem::recursive_directory_iterator();
         ++it)
        ++n;
    return n;
}

// `folders` folders of `files` empty files below `top`.
void make_wide_tree(const std::string& top, int folders, int files) {
    // Makes folders * (files + 1) entries: 100 folders of 999 files give 100000. The files are
    // empty, so the tree is slow to delete but takes up no file bytes.
    for (int d = 0; d < folders; ++d) {
        const std::string dir = top + "/d" + std::to_string(d);
        make_dir(dir);
        for (int f = 0; f < files; ++f) write_file(dir + "/f" + std::to_string(f), 0);
    }
}

class DeleteWatchTest : public ::testing::Test {
protected:
    // The order of these members matters: the statistics need the tree's root, the window needs
    // the statistics, and page points into the window, so it must not be used once the window is
    // reset.
    DriveTree tree;
    std::shared_ptr<FakeDiskStats> stats = one_drive_stats(tree.root);
    std::unique_ptr<DiskWindow> window = std::make_unique<DiskWindow>(stats);
    DiskPageView* page = &window->page();

    void SetUp() override {
        // Installs a real FileOperations before any test acts, so the deletes in this fixture work
        // on the files of the temporary tree.
        window->file_operations = std::make_shared<quiva::FileOperations>();
        page->open_drive(QByteArray::fromStdString(tree.root));
    }
    void TearDown() override {
        // The window goes first, because its workers may still be using the tree. A test may have
        // reset it already, which does no harm, and the error code keeps a failed removal from
        // throwing.
        window.reset();
        std::error_code ec;
        std::filesystem::remove_all(tree.root, ec);
    }
    void scan_and_wait() {
        page->scan();
        ASSERT_TRUE(wait_until([&] { return window->status().startsWith(QStringLiteral("扫描完成:")); }));
    }
    std::string at(const std::string& rel) const { return tree.root + "/" + rel; }
    // Looks in the tree held by the model, not on disk, so tests can compare the two.
    quiva::FileInfoPtr cached_node(const std::string& rel) {
        return quiva::find_node(page->model().tree_of(tree.root)->root, at(rel));
    }
};

}  // namespace

TEST_F(DeleteWatchTest, TheQuestionSaysWhatWillGoFromTheTreeOrFromACountOnAWorker) {
    // The scan runs before late is created. Folder and notes.txt can therefore be described from
    // the tree, while late has to be counted on disk.
    scan_and_wait();
    // Not in the scan tree: counted after the question shows.
    make_dir(at("late/a"));
    write_file(at("late/a/b.txt"), 5000);
    std::vector<QString> seen;
    QString first_late;
    BoxScript script({
        answer(QMessageBox::No, &seen),
        answer(QMessageBox::No, &seen),
        [&](QMessageBox& box) {
            // The box opens with a placeholder that a worker replaces later. The step keeps the
            // first text it sees and returns false until the count arrives, so one box provides
            // both texts.
            if (first_late.isEmpty()) first_late = box.informativeText();
            if (box.informativeText() == QStringLiteral("文件夹，正在统计…")) return false;
            seen.push_back(box.text() + "|" + box.informativeText());
            box.button(QMessageBox::No)->click();
            return true;
        },
        answer(QMessageBox::No, &seen),
    });
    page->delete_path(at("Folder"));
    page->force_delete_path(at("notes.txt"));
    page->delete_path(at("late"));
    page->move_to_recycle_bin(at("Folder/deep"));
    ASSERT_TRUE(script.all_used());
    ASSERT_EQ(seen.size(), 4u);
    // The count leaves out the folder itself, and sizes use units of 1024: late holds a and b.txt,
    // so 2 entries, and its 5000 bytes read as 4.88 KB.
    EXPECT_EQ(seen[0], QStringLiteral("确定要删除 Folder 吗？|文件夹，共 3 项，2.93 KB"));
    EXPECT_EQ(seen[1], QStringLiteral("确定要强制删除 notes.txt 吗？\n此操作无法撤销！|文件，1.95 KB"));
    EXPECT_EQ(first_late, QStringLiteral("文件夹，正在统计…"));
    EXPECT_EQ(seen[2], QStringLiteral("确定要删除 late 吗？|文件夹，共 2 项，4.88 KB"));
    EXPECT_EQ(seen[3].toStdString(), "确定要将 deep 移到回收站吗？|文件夹，共 1 项，1000.0 B");
    // Every question was answered with No, so the files must still be there.
    EXPECT_TRUE(std::filesystem::exists(at("late/a/b.txt")));
    EXPECT_TRUE(std::filesystem::exists(at("Folder/deep/x.bin")));
}

TEST_F(DeleteWatchTest, RootsTheHomeAndSystemFoldersAreRefusedBeforeAnyQuestion) {
    scan_and_wait();
    const std::string home = std::getenv("HOME");
    // Gives the home folder a file whose survival can be checked at the end. HOME has to be set,
    // since a std::string cannot be built from a null pointer.
    write_file(home + "/keep.txt", 10);
    struct Case {
        std::function<void()> run;
        QString title;
        QString text;
    };
    const std::vector<Case> cases = {
        {[&] { page->delete_path(home); }, QStringLiteral("删除失败"),
         QStringLiteral("'%1' 是当前用户的主目录（或包含它），不能删除").arg(QString::fromStdString(home))},
        {[&] { page->force_delete_path("/"); }, QStringLiteral("删除失败"),
         QStringLiteral("'/' 是驱动器或文件系统的根目录（挂载点），不能删除")},
        {[&] { page->move_to_recycle_bin("/usr"); }, QStringLiteral("移动失败"), QStringLiteral("'/usr' 是系统文件夹，不能删除")},
    };
    for (const Case& c : cases) {
        BoxAnswerer boxes({BoxAnswerer::Answer::ok});
        c.run();
        // Exactly one box, a warning, shows that the refusal came without a question before it.
        // The title follows the action: the recycle bin reports a failed move, the other two a
        // failed delete.
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Warning);
        EXPECT_EQ(boxes.seen[0].title, c.title);
        EXPECT_EQ(boxes.seen[0].text, c.text);
    }
    EXPECT_TRUE(std::filesystem::exists(home + "/keep.txt"));
}

TEST(DeleteFacts, AFolderTheTreeNeverListedIsCountedOnDisk) {
    // A mount point or a folder the time limit cut off: empty in the tree, not on disk.
    auto mount = quiva::make_file_info("mnt", "/d/mnt", 0, true);
    mount->unlisted = true;
    std::vector<quiva::FileInfoPtr> children{mount, quiva::make_file_info("f", "/d/f", 10, false)};
    auto top = quiva::make_file_info("d", "/d", 10, true, std::move(children));
    // An unlisted folder anywhere below spoils the count, so top gives no facts either, although
    // its own children are known.
    EXPECT_FALSE(facts_from_tree(*mount, false));
    EXPECT_FALSE(facts_from_tree(*top, false));
    // The tree shares this node with the local pointer, so clearing the flag here also changes
    // what top sees. The two entries are then mnt and f, without top itself.
    mount->unlisted = false;
    const std::optional<DeleteFacts> listed = facts_from_tree(*top, false);
    ASSERT_TRUE(listed && listed->entries);
    EXPECT_EQ(*listed->entries, 2u);
}

TEST_F(DeleteWatchTest, ARunningDeleteShowsItsProgressAndItsStopKeepsWhatIsLeftInTheTree) {
    make_wide_tree(at("big"), 100, 999);
    scan_and_wait();
    const std::uint64_t root_size_before = page->model().tree_of(tree.root)->root->size;
    BoxScript script({answer(QMessageBox::Yes)});
    page->delete_path(at("big"));
    DeleteProgressPanel& progress = page->browser().delete_progress();
    ASSERT_TRUE(progress.following());
    // Shown after half a second, with the count of the scan tree.
    ASSERT_TRUE(wait_until([&] { return !progress.isHidden() || !progress.following(); }));
    ASSERT_TRUE(progress.following()) << "the delete ended before it could be watched";
    const std::regex running("正在删除 big：已删除 [0-9]+ / 100000 项");
    EXPECT_TRUE(std::regex_match(window->status().toStdString(), running)) << window->status().toStdString();
    EXPECT_EQ(progress.stop_button->text(), QStringLiteral("■ 停止"));

    progress.stop_button->click();
    ASSERT_TRUE(wait_until([&] { return !progress.following(); }));
    EXPECT_TRUE(progress.isHidden());

    const std::regex stopped("已停止删除 big：已删除 ([0-9]+) 项，剩余 ([0-9]+) 项");
    std::smatch m;
    const std::string status = window->status().toStdString();
    ASSERT_TRUE(std::regex_match(status, m, stopped)) << status;
    const std::uint64_t removed = std::stoull(m[1]);
    const std::uint64_t left = std::stoull(m[2]);
    EXPECT_GT(removed, 0u);
    // Compares the reported remainder with the disk. Both leave out big itself, which is why
    // removed and left add up to exactly 100000.
    EXPECT_EQ(left, entries_below(at("big")));
    EXPECT_EQ(removed + left, 100000u);
    // The tree holds what is left: the folders still there, and no more.
    const quiva::FileInfoPtr big = cached_node("big");
    ASSERT_TRUE(big);
    std::size_t folders_left = 0;
    for (const auto& e : std::filesystem::directory_iterator(at("big"))) folders_left += e.is_directory() ? 1 : 0;
    // The cached tree must have dropped the folders that are gone without a new scan.
    EXPECT_EQ(big->children.size(), folders_left);
    EXPECT_EQ(page->model().tree_of(tree.root)->root->size, root_size_before);  // empty files: no bytes went
}

TEST_F(DeleteWatchTest, ClosingTheWindowDuringADeleteAsksAndStopsItByDefault) {
    make_wide_tree(at("big"), 100, 999);
    std::vector<QString> close_question;
    BoxScript script({
        answer(QMessageBox::Yes),
        // "继续删除": the window stays and the delete goes on.
        [&](QMessageBox& box) {
            close_question.push_back(box.windowTitle());
            close_question.push_back(box.defaultButton()->text());
            box.button(QMessageBox::No)->click();
            return true;
        },
        // Enter takes the default: stop and close.
        [&](QMessageBox& box) {
            QTest::keyClick(&box, Qt::Key_Return);
            return true;
        },
    });
    page->delete_path(at("big"));
    ASSERT_TRUE(page->browser().delete_progress().following());
    window->show();
    // The second box answers this close with No, so close() returns false and the window stays.
    EXPECT_FALSE(window->close());
    // The delete may finish while the question is open, so a folder that is already gone is
    // accepted as well.
    EXPECT_TRUE(page->browser().delete_progress().following() || !std::filesystem::exists(at("big")));
    ASSERT_EQ(close_question.size(), 2u);
    EXPECT_EQ(close_question[0], QStringLiteral("删除正在进行"));
    EXPECT_EQ(close_question[1], QStringLiteral("停止并关闭"));
    // Without a running delete the second close would ask nothing, and the last step of the script
    // would have nothing to answer.
    if (!page->browser().delete_progress().following()) GTEST_SKIP() << "the delete ended before the window closed";

    EXPECT_TRUE(window->close());
    QElapsedTimer gone;
    gone.start();
    window.reset();  // the page joins its workers here
    EXPECT_LT(gone.elapsed(), 5000);
    // Something must be left, or the recount below would prove nothing. From here on only the disk
    // is read, because page went with the window.
    const std::uint64_t left = entries_below(at("big"));
    EXPECT_GT(left, 0u);
    QTest::qWait(300);
    EXPECT_EQ(entries_below(at("big")), left) << "something went on deleting after the window was gone";
}

namespace {

// Entries the running delete reports gone so far, from its status line; 0 before it says.
std::uint64_t removed_so_far(const QString& status) {
    // The tail of the pattern matches with or without a total after the count, since a folder that
    // was not scanned has none to show.
    static const std::regex removed("正在删除 .*：已删除 ([0-9]+).*");
    std::smatch m;
    // The match results point into this string, so it needs a name that outlives them; matching a
    // temporary would leave them dangling.
    const std::string text = status.toStdString();
    return std::regex_match(text, m, removed) ? std::stoull(m[1]) : 0;
}

std::size_t folders_in(const std::string& top) {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(top)) n += e.is_directory() ? 1 : 0;
    return n;
}

}  // namespace

// Nothing scanned: the lists come from disk and from a search, and a stop
// leaves them showing what is still there.
TEST_F(DeleteWatchTest, AStoppedDeleteRereadsAFolderListedFromDiskAndDropsItsGoneSearchRows) {
    make_wide_tree(at("big"), 100, 999);
    const std::regex stopped("已停止删除 big：已删除 [0-9]+ 项，剩余 [0-9]+ 项");
    BoxScript script({answer(QMessageBox::Yes), answer(QMessageBox::Yes)});
    auto stop_after_some_more = [&] {
        // Waits until the count passes its present value, so that entries have gone since the
        // caller listed them. Returns false if the delete ended by itself, which the tests treat
        // as a skip.
        const std::uint64_t seen = removed_so_far(window->status());
        wait_until([&] {
            return removed_so_far(window->status()) > seen || !page->browser().delete_progress().following();
        });
        if (!page->browser().delete_progress().following()) return false;
        page->browser().delete_progress().stop_button->click();
        return wait_until([&] { return !page->browser().delete_progress().following(); });
    };

    // The folder being deleted, opened while it goes: read again after the stop.
    page->delete_path(at("big"));
    ASSERT_TRUE(page->browser().delete_progress().following());
    page->open_folder(at("big"));
    ASSERT_TRUE(wait_until([&] { return page->model().listed_node() != nullptr; }));
    // Taken while the delete runs. The comparison with left below makes sure that folders went
    // after this listing, so the row count can match only if the list was read again.
    const std::size_t rows_while_running = page->model().row_count();
    if (!stop_after_some_more()) GTEST_SKIP() << "the delete ended before it could be stopped";
    const std::size_t left = folders_in(at("big"));
    ASSERT_LT(left, rows_while_running);
    ASSERT_TRUE(wait_until([&] { return page->model().row_count() == left; }))
        << page->model().row_count() << " rows, " << left << " folders left";
    EXPECT_EQ(page->model().source(), DiskModel::Source::disk);
    EXPECT_TRUE(std::regex_match(window->status().toStdString(), stopped)) << window->status().toStdString();

    // Search rows inside the stopped folder that went leave the list; the others stay.
    // A whole tree again, so that the second delete has as far to go as the first.
    std::filesystem::remove_all(at("big"));
    make_wide_tree(at("big"), 100, 999);
    // Matches the search but lies outside big, so its row has to survive the stop.
    write_file(at("f990-outside"), 1);
    page->open_folder(tree.root);
    ASSERT_TRUE(wait_until([&] { return page->model().listed_node() != nullptr; }));
    // Each folder matches ten times, f99 and f990 to f998, so a full tree gives 100 * 10 + 1 =
    // 1001 hits.
    page->browser().set_search_text(QStringLiteral("f99"));
    page->search();
    ASSERT_TRUE(wait_until([&] { return !page->is_searching(); }));
    auto matches_on_disk = [&] {
        std::size_t n = 1;  // f990-outside
        for (const auto& e : std::filesystem::recursive_directory_iterator(at("big")))
            n += e.path().filename().string().starts_with("f99") ? 1 : 0;
        return n;
    };
    const std::size_t found = page->model().search_hits().size();
    ASSERT_EQ(found, matches_on_disk());
    page->delete_path(at("big"));
    ASSERT_TRUE(page->browser().delete_progress().following());
    if (!stop_after_some_more()) GTEST_SKIP() << "the delete ended before it could be stopped";
    const std::size_t still_there = matches_on_disk();
    ASSERT_LT(still_there, found);
    ASSERT_TRUE(wait_until([&] { return page->model().search_hits().size() == still_there; }))
        << page->model().search_hits().size() << " rows, " << still_there << " left";
    EXPECT_EQ(row_count(list_of(*page)), int(still_there));
    // Equal counts could hide a wrong selection, so each remaining hit is also looked up on disk.
    for (const SearchHit& hit : page->model().search_hits()) EXPECT_TRUE(std::filesystem::exists(hit.path)) << hit.path;
}
