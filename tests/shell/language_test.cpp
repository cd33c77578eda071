// The "中文"/"EN" switch: first start by the system's locale, the choice kept
// in the settings, and every text of the pages in English at once.
#include "shell_test_support.h"

#include "blank_system_stats.h"
#include "file_actions/file_actions_support.h"
#include "app/about/about_page_widget.h"
#include "app/disk/delete_facts.h"
#include "app/disk/disk_texts.h"
#include "app/disk/file_outcome_text.h"
#include "app/disk/largest_files_panel.h"
#include "app/hardware/hardware_page_view.h"
#include "app/network/network_page_view.h"
#include "app/shell/language.h"
#include "engines/fileops/file_operation_messages.h"
#include "engines/scan/scan_supervisor.h"
#include "widgets/animated_button.h"
#include "widgets/loading_widget.h"
#include "widgets/pie_chart_widget.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A list's headings and the texts and tooltips of its first rows.
QStringList model_texts(const QAbstractItemModel& model) {
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.headerData(column, Qt::Horizontal).toString();
    // Stops after 50 rows to keep long lists cheap. A cell without a tooltip adds an empty string,
    // so positions stay the same from one reading to the next.
    for (int row = 0; row < std::min(model.rowCount(), 50); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
                texts << model.index(row, column).data(role).toString();
    return texts;
}

// Every text shown under `root`: labels, buttons, tooltips, placeholders,
// lists and the donut's label.
QStringList visible_texts(const QWidget& root) {
    // Visibility is not checked: findChildren returns hidden widgets too, so texts waiting behind
    // another view are read as well. Texts are grouped by kind and kept in a steady order with
    // their repeats, because the page test compares whole lists.
    QStringList texts;
    for (const auto* label : root.findChildren<QLabel*>()) texts << label->text();
    for (const auto* button : root.findChildren<QAbstractButton*>()) texts << button->text();
    for (const auto* widget : root.findChildren<QWidget*>())
        if (!widget->toolTip().isEmpty()) texts << widget->toolTip();
    for (const auto* edit : root.findChildren<QLineEdit*>()) texts << edit->placeholderText();
    // A header is itself an item view and shares the model of its list, so without this test each
    // list would be read again through its header.
    for (const auto* view : root.findChildren<QAbstractItemView*>())
        if (qobject_cast<const QHeaderView*>(view) == nullptr && view->model() != nullptr)
            texts << model_texts(*view->model());
    // The donut's label is not a child widget, so it is asked from the class, and only when the
    // chart has something drawn.
    for (const auto* donut : root.findChildren<PieChartWidget*>())
        if (!donut->spans().empty()) texts << PieChartWidget::center_text();
    return texts;
}

// Texts with Chinese characters, apart from the language button's own name
// and the maker's name.
QStringList chinese_texts(const QStringList& texts) {
    // The maker's name is cut out of the text before the search, so a label such as "TAMBO工坊 -
    // System Tools" passes while other Chinese beside the name is still found. The language
    // button's name is excused only when it is the whole text.
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    QStringList found;
    for (const QString& text : texts)
        if (QString(text).remove(QStringLiteral("TAMBO工坊")).contains(han) && text != QStringLiteral("中文")) found << text;
    return found;
}

}  // namespace

TEST(Language, FirstStartFollowsTheSystemLocaleThenTheSavedChoice) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QSettings settings(temp.filePath("quiva.ini"), QSettings::IniFormat);
    const struct {
        const char* locale;
        UiLanguage expected;
    } first_starts[] = {
        {"zh_CN", UiLanguage::chinese}, {"zh_TW", UiLanguage::chinese}, {"en_US", UiLanguage::english},
        {"de_DE", UiLanguage::english}, {"C", UiLanguage::english},
    };
    // Must run before anything is saved, since a saved choice overrides the locale given here.
    for (const auto& c : first_starts)
        EXPECT_EQ(saved_or_system_language(settings, QLocale(c.locale)), c.expected) << c.locale;

    // Each saved choice is asked for with a locale that points the other way, so the answer can
    // come only from the settings.
    save_language(settings, UiLanguage::english);
    EXPECT_EQ(saved_or_system_language(settings, QLocale("zh_CN")), UiLanguage::english);
    save_language(settings, UiLanguage::chinese);
    // A second object on the same file shows that the choice is in the stored settings and not in
    // the first object. Within one process QSettings objects on one file see each other's changes,
    // so no sync is needed.
    QSettings reread(temp.filePath("quiva.ini"), QSettings::IniFormat);
    EXPECT_EQ(saved_or_system_language(reread, QLocale("en_US")), UiLanguage::chinese);
}

namespace {

// Facts that fill every line of every hardware card.
HardwarePageFacts full_hardware_facts() {
    quiva::RatingFacts rating;
    rating.total_score = 72;
    rating.grade = "A";
    rating.cpu = {80, "A"};
    rating.memory = {70, "B"};
    rating.gpu = {60, "C"};
    rating.disk = {90, "S"};
    quiva::HardwareFacts hardware;
    quiva::CpuFacts& cpu = hardware.cpu;
    cpu.physical_cores = 4;
    cpu.total_cores = 8;
    cpu.max_frequency = 4200;
    cpu.current_frequency = 2400;
    cpu.name = "Ryzen 7";
    quiva::MemoryFacts& memory = hardware.memory;
    // The LL suffix makes the shift 64 bits wide; 16 << 30 does not fit a 32-bit int.
    memory.total = 16LL << 30;
    memory.used = 4LL << 30;
    memory.available = 12LL << 30;
    memory.swap_total = 2LL << 30;
    memory.type = "DDR5";
    memory.speed = 4800;
    // The first entry is filled completely before the second is added, since growing a vector
    // would leave this reference dangling. The second has just a name, which brings the page's
    // texts for missing values into the test.
    quiva::GpuFacts& gpu = hardware.gpu.emplace_back();
    gpu.name = "Radeon";
    gpu.adapter_ram = 8LL << 30;
    gpu.driver_version = "6.1";
    gpu.resolution = "1920 x 1080";
    hardware.gpu.emplace_back().name = "GPU 2";
    quiva::DiskFacts& disk = hardware.disks.emplace_back();
    disk.model = "Samsung SSD";
    disk.total = 1LL << 40;
    disk.media_type = "SSD";
    disk.interface_type = "NVMe";
    hardware.disks.emplace_back().model = "Disk 2";
    quiva::SystemFacts& system = hardware.system;
    system.system = "Linux";
    system.release = "6.1";
    system.machine = "x86_64";
    system.hostname = "box";
    system.boot_time = "2026-12-17 08:00:00";
    return {rating, hardware};
}

HardwarePageFacts nothing_detected() {
    HardwarePageFacts facts;
    // The facts are present but hold little more than the system's name, so the page treats them
    // as gathered and shows that nothing was found. That differs from a page made without facts,
    // which has a case of its own.
    facts.hardware.emplace().system.system = "Linux";
    return facts;
}

}  // namespace

namespace {

// What a case shows: `texts` reads it as it is now; `keep` holds what it needs.
struct Shown {
    // A shared_ptr<void> still runs the deleter of the type it was made from, so a widget, a disk
    // scene and a followed delete can all be held here and are destroyed properly.
    std::shared_ptr<void> keep;
    std::function<QStringList()> texts;
};

Shown widget_shown(QWidget* widget) {
    // Takes ownership, so the widget must have no parent that would delete it too. The lambda uses
    // the plain pointer, which is valid as long as the returned value is kept.
    std::shared_ptr<QWidget> kept(widget);
    return {kept, [widget] { return visible_texts(*widget); }};
}

// The texts of the message boxes `act` opens, each answered with `answers`
// in turn (then closed): title, text, informative text and buttons.
QStringList box_texts(const std::function<void()>& act, std::deque<QMessageBox::StandardButton> answers) {
    QStringList texts;
    // Keeps one box from being read again on the next tick. It turns null when that box is
    // destroyed, so a later box at the same address still counts as new.
    QPointer<QMessageBox> last;
    // A modal box blocks act() in an event loop of its own. The timer still fires inside that
    // loop, which is how the box gets read and answered.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == last) return;
        last = box;
        // Everything is read before the answer is given, because the box may be gone once a button
        // is clicked.
        texts << box->windowTitle() << box->text() << box->informativeText();
        for (const QAbstractButton* button : box->buttons()) texts << button->text();
        if (answers.empty()) {
            box->close();
            return;
        }
        // The box must have the button that is next in line, or button() returns null. With the
        // answers {Yes, Ok}, the first box gets Yes, the second Ok, and a third would simply be
        // closed.
        box->button(answers.front())->click();
        answers.pop_front();
    });
    poll.start(5);
    act();
    return texts;
}

// The real disk page on a small drive, with file actions.
struct DiskScene {
    // The order of the members matters. The window reads the tree and files, so they come first
    // and are removed last; page refers into the window and must follow it.
    DriveTree tree;
    QTemporaryDir files;
    DiskWindow window{one_drive_stats(tree.root)};
    DiskPageView& page = window.page();

    DiskScene() { window.file_operations = std::make_shared<quiva::FileOperations>(); }
    std::string at(const std::string& rel) const { return tree.root + "/" + rel; }
    // The page's texts once the workers have filled them (modification times).
    QStringList settled_texts() {
        // Rows of a legend drawn again are gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Reads again every 20 ms until two readings in a row agree, at most 100 times, so about
        // two seconds of waiting. If the texts never settle, the latest reading is returned and
        // the comparison in the test fails.
        QStringList texts = visible_texts(page);
        for (int i = 0; i < 100; ++i) {
            QTest::qWait(20);
            // A wait can redraw the legend. Rows handed to deleteLater are still found as children
            // until their delete event runs, and would show up as doubled or outdated texts.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QStringList again = visible_texts(page);
            if (again == texts) break;
            texts = std::move(again);
        }
        return texts;
    }
    // An export holding a folder its scan could not read.
    void open_scan_file() {
        const std::string file = files.path().toStdString() + "/srv.json";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the page opens it. The folder "locked" carries the read error that the
        // "Unreadable" text needs.
        std::ofstream(file, std::ios::binary)
            << "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":1},\n"
               "[{\"name\":\"/srv\",\"asize\":4096,\"dsize\":4096,\"dev\":1,\"ino\":1},\n"
               "{\"name\":\"small\",\"asize\":100,\"dsize\":4096,\"ino\":3},\n"
               "[{\"name\":\"locked\",\"asize\":4096,\"dsize\":4096,\"ino\":6,\"read_error\":true}]]]\n";
        page.open_scan_file(file);
        ASSERT_TRUE(wait_until([&] { return page.model().imported_tree() != nullptr; }));
        // The chart is filled after the tree has arrived, so it needs its own wait before its
        // texts are read.
        ASSERT_TRUE(wait_until([&] { return !page.browser().chart().slices().empty(); }));
    }
    void scan_root() {
        page.open_drive(QByteArray::fromStdString(tree.root));
        page.scan();
        // Both conditions are needed: the tree must be there, and the scan must have stopped, or
        // its progress line could still change between two readings.
        ASSERT_TRUE(wait_until([&] { return page.model().tree_of(tree.root) != nullptr && !page.model().scanning(); }));
        ASSERT_TRUE(wait_until([&] { return !page.browser().chart().slices().empty(); }));
    }
    // The menu of the row of `path`, closed once read.
    QStringList menu_texts(const std::string& path) {
        QStringList texts;
        // Set up before the menu opens, because show_context_menu does not return until the menu
        // is closed. The timer fires inside the menu's event loop, reads the entries and closes
        // it. If no menu is open by then, the list stays empty.
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (const QAction* action : menu->actions()) texts << action->text() << action->toolTip();
            menu->close();
        });
        // The menu is chosen by position, so the row must exist and lie within the visible part of
        // the list.
        page.show_context_menu(page.browser().list()->visualRect(row_named(list_of(page), path)).center());
        return texts;
    }
    void settle_jobs() {
        // A job that has ended may still have its outcome queued for the page; the call after this
        // wait delivers it.
        ASSERT_TRUE(wait_until([&] { return page.jobs.running() == 0; }));
        QCoreApplication::processEvents();
    }
};

// A delete of 12 entries that has removed 3, followed by the panel.
struct FollowedDelete {
    // Declared before the panel, so it outlives the panel that reads it.
    quiva::RemovalWatch watch;
    DeleteProgressPanel panel;
    FollowedDelete() {
        watch.removed = 3;
        // The deleter does nothing, since the watch is a member here and not owned by the pointer.
        // The name holds "%1" to show that filling in the numbers leaves it alone: the line reads
        // "Deleting big %1: 3 of 12 items deleted".
        panel.follow(QStringLiteral("big %1"), std::shared_ptr<const quiva::RemovalWatch>(&watch, [](auto*) {}), 12, {});
        // Only the panel is told to stop; no delete is running, so the line stays at "stopping"
        // and can be read in both languages.
        panel.stop();
        wait_until([&] { return !panel.label->text().isEmpty(); });
    }
};

}  // namespace

// Each page in English has no Chinese left but the maker's name, and back in
// Chinese every text is the one it had before.
TEST(Language, EveryPageSwitchesAtOnceAndBack) {
    // One scene serves all the disk cases, and each case goes on from the state the one before it
    // left: open the scan file, show the drives, scan, list the largest files, search, open a
    // menu. They cannot be reordered or run alone without adding those steps.
    auto disk = std::make_shared<DiskScene>();
    DiskScene& d = *disk;
    auto page_texts = [disk] { return disk->settled_texts(); };
    const struct {
        const char* page;
        std::function<Shown()> make;
        QString english;  // one text the English page shows
    } pages[] = {
        {"hardware", [] { return widget_shown(new HardwarePage(full_hardware_facts())); }, "Cores: 4 physical / 8 logical"},
        {"hardware, nothing detected", [] { return widget_shown(new HardwarePage(nothing_detected())); },
         "No storage device detected"},
        {"hardware, before its facts", [] { return widget_shown(new HardwarePage); }, "◆ Hardware Information ◆"},
        {"network", [] { return widget_shown(new NetworkPage(nullptr)); }, "◆ Test latency"},
        {"about", [] { return widget_shown(new AboutPage); }, "Uninstall QUIVA"},
        {"loading panel", [] { return widget_shown(new LoadingWidget); }, "TAMBO工坊 - System Tools"},
        {"disk, a scan file's folder that could not be read",
         [&] {
             d.window.wait_for_cards(1);
             d.open_scan_file();
             return Shown{disk, page_texts};
         },
         "Unreadable"},
        {"disk, drive cards and a scan file's card",
         [&] {
             d.page.show_drives();
             wait_until([&] { return !d.page.view_switch_running(); });
             return Shown{disk, page_texts};
         },
         "Select a drive"},
        {"disk, a scanned folder with its chart",
         [&] {
             d.scan_root();
             return Shown{disk, page_texts};
         },
         "◆ Scan folder"},
        {"disk, the largest files",
         [&] {
             // The same button opens the list and leaves it, which is why the search case clicks
             // it once more before it begins.
             d.page.browser().extras().largest_button->click();
             wait_until([&] { return !d.page.browser().extras().largest->finding(); });
             return Shown{disk, page_texts};
         },
         "◆ Back to list"},
        {"disk, search results",
         [&] {
             d.page.browser().extras().largest_button->click();
             d.page.browser().set_search_text(QStringLiteral("t"));
             d.page.search();
             // The end of the search alone is not enough; the rows must be in the list too, or the
             // first reading would miss their texts.
             wait_until([&] { return !d.page.is_searching() && list_of(d.page).rowCount() > 3; });
             return Shown{disk, page_texts};
         },
         "Folder"},
        {"disk, a row's menu",
         [&] {
             // An empty search brings the folder's own list back, and the menu case then waits for
             // the row it needs.
             d.page.browser().set_search_text(QString());
             d.page.search();
             wait_until([&] { return row_named(list_of(d.page), d.at("notes.txt")).index.isValid(); });
             // Makes room for the list, so that the row of notes.txt is visible and can be hit by
             // position.
             d.window.resize(1200, 900);
             d.page.browser().list()->resize(600, 800);
             // Each reading opens the menu afresh, because its entries are worded when it is
             // built.
             return Shown{disk, [disk] { return disk->menu_texts(disk->at("notes.txt")); }};
         },
         "Force delete"},
        {"disk, a delete question",
         [&] {
             return Shown{disk, [disk] {
                              // Answered with No, so notes.txt survives and the same question can
                              // be asked for each of the three readings.
                              return box_texts([&] { disk->page.delete_path(disk->at("notes.txt")); }, {QMessageBox::No});
                          }};
         },
         "Delete notes.txt?"},
        {"disk, an outcome",
         [&] {
             return Shown{disk, [disk] {
                              return box_texts(
                                  [&] {
                                      // The file does not exist, so a Yes leads to the outcome box
                                      // and changes nothing on disk; the case can be repeated.
                                      // Waiting for the job inside the action keeps box_texts
                                      // polling until that second box has been answered.
                                      disk->page.delete_path(disk->at("gone.txt"));
                                      disk->settle_jobs();
                                  },
                                  {QMessageBox::Yes, QMessageBox::Ok});
                          }};
         },
         "The path does not exist"},
        {"disk, a delete being stopped",
         [] {
             auto followed = std::make_shared<FollowedDelete>();
             return Shown{followed, [followed] { return visible_texts(followed->panel); }};
         },
         "Deleting big %1: 3 of 12 items deleted (stopping…)"},
    };
    for (const auto& c : pages) {
        SCOPED_TRACE(c.page);
        LanguageSwitch language;
        language.apply(UiLanguage::chinese);  // with Qt's own buttons, as the window starts
        // The page is made after Chinese is applied, so the switch to English has to change a page
        // that already exists.
        const Shown shown = c.make();
        const QStringList chinese = shown.texts();
        // Guards the check after the switch: a reading that came back empty would have no Chinese
        // in English either, and the case would pass without testing anything.
        ASSERT_FALSE(chinese_texts(chinese).isEmpty()) << chinese.join(" | ").toStdString();
        language.apply(UiLanguage::english);
        QCoreApplication::processEvents();  // LanguageChange is posted
        const QStringList english = shown.texts();
        EXPECT_EQ(chinese_texts(english), QStringList()) << english.join(" | ").toStdString();
        // Having no Chinese left could also mean that texts vanished, so one expected English text
        // must be there.
        EXPECT_TRUE(english.contains(c.english)) << english.join(" | ").toStdString();

        language.apply(UiLanguage::chinese);
        QCoreApplication::processEvents();
        // The whole list is compared, in order. A text that stays English, is lost or appears
        // twice after the way back fails here.
        EXPECT_EQ(shown.texts(), chinese);
    }
}

// Words the page picks as it runs follow the language too.
TEST(Language, TheNetworkGradeFollows) {
    LanguageSwitch language;
    language.apply(UiLanguage::english);
    // The arguments are the same both times and no page exists, so the word must be chosen from
    // the language in force at the moment of the call.
    EXPECT_EQ(NetworkPage::_calculate_network_score(0, 13107200).text, QStringLiteral("Very fast"));
    language.apply(UiLanguage::chinese);
    EXPECT_EQ(NetworkPage::_calculate_network_score(0, 13107200).text, QStringLiteral("网速极快"));
}

// A system that is not Chinese gets an English loading panel from its first step.
TEST(Language, TheLoadingStepsInEnglish) {
    LanguageSwitch language;
    // Applied before the window is made, so that its loading panel never has a Chinese text to
    // begin with.
    language.apply(UiLanguage::english);
    SoundFile sound;
    auto log = std::make_shared<PlayerLog>();
    ShellWindow window(shell_factory(log, sound.path));
    QStringList steps;
    // Connected after construction and before the event loop runs. The first step is still caught,
    // so the loading steps start only once the loop turns.
    QObject::connect(window.loading_widget, &LoadingWidget::progress_set, window.loading_widget,
                     [&](int, const QString& text) { steps << text; });
    ASSERT_TRUE(wait_until_loaded(window));
    // Ends the test on a wrong count, which also protects front() below from an empty list.
    ASSERT_EQ(steps.size(), 18);
    EXPECT_EQ(steps.front(), QStringLiteral("Initializing..."));
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (const QString& step : steps) EXPECT_FALSE(step.contains(han)) << step.toStdString();
}

namespace {

// Every status text of the disk page, the scan engines' progress lines among them.
std::vector<std::string> disk_status_texts(const std::string& name) {
    namespace t = disk_texts;
    // Worded in the language in force at the call, so the same function gives both lists. The
    // positions count: DiskStatusTexts compares the lists entry by entry and reads entries 4 and
    // 13 by number, so an entry added before those shifts them.
    return {
        t::loading(), t::current_folder(name, 2048), t::current_folder_unsized(name, false),
        t::empty_or_unreadable(), t::load_failed(name), t::refreshed(),
        t::scan_done(name, 2048, true) + t::unreadable_folders(3), t::scan_started(name), t::scan_running(),
        t::scan_no_path(), t::scan_unavailable(), t::scan_progress("开始扫描 (使用4线程)...", 0),
        t::scan_progress("开始快速扫描 (使用4线程)...", 0), t::scan_progress("扫描中... 已发现 120 个目录", 12),
        t::scan_progress("汇总目录大小... (120个目录)", 0), t::scan_progress("汇总中... (60/120)", 0),
        t::scan_progress("构建结果...", 0), t::scan_progress("扫描完成", 0), t::scan_progress("完成", 0),
        t::scan_progress(quiva::kWaitingOnFolderLine, 0),
        t::scan_stopping(), t::searching(name), t::search_done(2), t::search_none(name), t::search_failed(name),
        t::search_stopped(2), t::unreadable_cell(), t::import_started(name), t::import_progress("1 MB", "2 MB"),
        t::import_running(), t::import_stopping(), t::import_stopped(), t::import_failed(name),
        t::import_done(name, "result"), t::import_folder_missing(), t::import_not_scannable(),
        t::import_actions_refused(),
    };
}

}  // namespace

// Names and paths keep their exact bytes in either language, UTF-8 or not.
TEST(Language, DiskStatusTexts) {
    const std::string name = "caf\xe9 %2";  // Latin-1, with a placeholder of its own
    // Taken before a language is applied here, so it relies on Chinese being in force at that
    // point. A test that left English behind would make the first check in the loop fail.
    const std::vector<std::string> chinese = disk_status_texts(name);
    LanguageSwitch language;
    language.apply(UiLanguage::english);
    const std::vector<std::string> english = disk_status_texts(name);
    ASSERT_EQ(english.size(), chinese.size());
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (std::size_t i = 0; i < english.size(); ++i) {
        // fromUtf8 replaces the stray Latin-1 byte by a substitute character, so the search for
        // Chinese works on these texts; the bytes themselves are compared on the plain strings.
        EXPECT_TRUE(QString::fromUtf8(chinese[i]).contains(han)) << chinese[i];
        EXPECT_FALSE(QString::fromUtf8(english[i]).contains(han)) << english[i];
        // The name must be in both wordings or in neither. Looking for its exact bytes catches a
        // conversion that damaged the E9 byte as well as a substitution that filled in its "%2".
        EXPECT_EQ(english[i].find(name) != std::string::npos, chinese[i].find(name) != std::string::npos) << english[i];
    }
    // The engine's line is Chinese text with a number in it: the 120 is carried over from "已发现 120
    // 个目录", and the 12 given beside it becomes the time left.
    EXPECT_EQ(english[13], "Scanning... 120 folders found (about 12 s left)");
    EXPECT_EQ(english[4], "Cannot load the folder: " + name);
    language.apply(UiLanguage::chinese);
    EXPECT_EQ(disk_status_texts(name), chinese);
}

namespace {

// The shell's window with the real disk page, which hands the status line back when left.
class WindowWithDiskPage : public ShellWindow {
public:
    using ShellWindow::ShellWindow;
    // Skips ShellWindow's version, so leaving the tab runs the real page's code for the status
    // line.
    QWidget* _create_disk_page() override { return MainWindow::_create_disk_page(); }
};

}  // namespace

TEST(Language, TheWindowsButtonsChooseTheLanguage) {
    SoundFile sound;
    auto log = std::make_shared<PlayerLog>();
    WindowWithDiskPage window(shell_factory(log, sound.path));
    // Must be in place before loading builds the disk page, so that the page starts with the blank
    // stats.
    window.system_stats = std::make_shared<BlankSystemStats>();
    ASSERT_TRUE(wait_until_loaded(window));
    LanguageSwitch language;
    std::vector<UiLanguage> chosen;
    // A click reports the choice through this signal, and the receiver applies it. The recorded
    // list shows at the end that each click reported exactly once.
    QObject::connect(&window, &MainWindow::language_chosen, &window, [&](UiLanguage l) {
        chosen.push_back(l);
        language.apply(l);
    });
    window.lang_btn_en->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.nav_buttons["network"]->text(), QStringLiteral("Network"));
    EXPECT_EQ(window.status_label->text(), QStringLiteral("Ready"));
    // Visits the disk page and leaves it again while English is in force: the status line it hands
    // back must be the English "Ready" and not a text kept from before the switch.
    window._switch_tab(QStringLiteral("disk"));
    window._switch_tab(QStringLiteral("network"));
    EXPECT_EQ(window.status_label->text(), QStringLiteral("Ready"));
    window.lang_btn_zh->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.nav_buttons["network"]->text(), QStringLiteral("网络监控"));
    EXPECT_EQ(window.status_label->text(), QStringLiteral("就绪"));
    EXPECT_EQ(chosen, (std::vector<UiLanguage>{UiLanguage::english, UiLanguage::chinese}));
}

namespace {

// Outcomes of the file actions as the engine words them, around a name that
// is not UTF-8 and holds a placeholder and a quote of its own.
std::vector<std::string> engine_outcomes(const std::string& name) {
    namespace t = quiva::fileops_text;
    // The name contains an apostrophe itself, so the first quote after the opening one does not
    // end it. Code that looks for the end of the name has to cope with that.
    const std::string q = "'" + name + "'";
    // These are joined from the engine's own pieces, so a change of its wording reaches this list
    // by itself. FileActionOutcomes reads entry 12 by number, the one that chains a failure, a
    // count of 3 and a first reason.
    return {
        t::file_deleted, t::folder_force_deleted, t::recycled, t::not_found, t::is_a_folder, t::not_a_folder,
        t::permission_denied,
        std::string(t::delete_failed) + t::dot_component,
        std::string(t::force_delete_failed) + q + t::still_exists,
        std::string(t::delete_failed) + t::stopped,
        std::string(t::delete_failed) + q + t::moved_away,
        std::string(t::force_delete_failed) + q + t::no_longer_the_folder,
        std::string(t::force_delete_failed) + q + t::no_longer_the_folder + t::then + "3" + t::items_left + q +
            t::is_mount_point,
        std::string(t::force_delete_failed) + "2" + t::items_left + "Operation not permitted",
        std::string(t::recycle_failed) + q + t::is_mount_point,
        std::string(t::recycle_code_failed) + "5",
        std::string(t::recycle_failed) + "Input/output error",
        std::string(t::permission_prefix) + q + t::owned_by_other,
        std::string(t::permission_prefix) + q + t::immutable_entry,
        std::string(t::permission_prefix) + "Permission denied",
        q + t::refused_root, q + t::refused_home, q + t::refused_system,
    };
}

}  // namespace

// The engines know no language: their outcomes are put into English where the
// page shows them, with names and the system's own words byte for byte, and
// left exactly as they are in Chinese.
TEST(Language, ScanFailureLines) {
    // A reason with a byte that is not UTF-8 and a placeholder: it must come through unchanged
    // after the translated prefix.
    const std::string reason = "caf\xe9 %1";
    const struct {
        std::string engine;
        std::string english;
    } lines[] = {
        {"扫描已取消", "Scan cancelled"},
        {"扫描失败或超时", "Scan failed or timed out"},
        {"扫描错误: " + reason, "Scan error: " + reason},
        {"something else", "something else"},
    };
    LanguageSwitch language;
    // Before English is applied each line passes through as it is. In English a line that is not
    // known, like "something else", still does.
    for (const auto& line : lines) EXPECT_EQ(disk_texts::scan_failed(line.engine), line.engine);
    language.apply(UiLanguage::english);
    for (const auto& line : lines) EXPECT_EQ(disk_texts::scan_failed(line.engine), line.english);
}

TEST(Language, FileActionOutcomes) {
    const std::string name = "caf\xe9 %1 it's";
    const std::vector<std::string> chinese = engine_outcomes(name);
    LanguageSwitch language;
    // Also checks the other direction of the rule: with Chinese in force, the text shown is the
    // engine's, byte for byte.
    for (const std::string& outcome : chinese) EXPECT_EQ(file_outcome_text(outcome), outcome);
    language.apply(UiLanguage::english);
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (const std::string& outcome : chinese) {
        const std::string english = file_outcome_text(outcome);
        EXPECT_FALSE(QString::fromUtf8(english).contains(han)) << english;
        // The name is searched as raw bytes, because a check on the converted text would not
        // notice a damaged E9.
        EXPECT_EQ(english.find(name) != std::string::npos, outcome.find(name) != std::string::npos) << english;
    }
    // The outcome is put together from parts that are each translated: the prefix, what happened
    // to the folder, the number of items left and the reason for the first of them. The name
    // occurs twice and must be kept both times.
    EXPECT_EQ(file_outcome_text(chinese[12]),
              "Force delete failed: '" + name +
                  "' was moved or replaced during the delete and no longer names the folder the delete started on; "
                  "3 items could not be deleted, the first reason: '" + name +
                  "' is a mount point; file actions neither enter nor remove mount points");
    // Contains a Chinese word but does not match an outcome, so it must be returned whole and not
    // translated in part.
    EXPECT_EQ(file_outcome_text("not an outcome 删除"), "not an outcome 删除");

    // What the engine itself says, in English.
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    make_dir(root + "/sub");
    write_file(root + "/file", 1);
    const quiva::FileOperations operations;
    // These calls really run, in the order written, as a braced list guarantees. The file is
    // deleted last because the delete_folder call needs it to exist to be told that it is not a
    // folder.
    const struct {
        std::string engine;
        std::string english;
    } real[] = {
        {operations.delete_path(root + "/missing").second, "The path does not exist"},
        {operations.delete_file(root + "/sub").second, "The path is a folder; delete it as a folder"},
        {operations.delete_folder(root + "/file").second, "The path is not a folder"},
        {operations.delete_path(root + "/sub/..").second,
         "Delete failed: The last part of the path is \".\" or \"..\": not handled"},
        {operations.deletion_refusal("/").value_or(""), "'/' is the root of a drive or file system (a mount point) and cannot be deleted"},
        {operations.delete_file(root + "/file").second, "File deleted"},
    };
    for (const auto& c : real) EXPECT_EQ(file_outcome_text(c.engine), c.english) << c.engine;
    // 2048 bytes are shown as 2.0 KB, so the size is counted in units of 1024.
    EXPECT_EQ(delete_facts_line({true, false, false, 12, 2048}), "Folder, 12 items, 2.0 KB");
}

// The switch keeps what the page shows: its folder, selection and order, and
// a scan started before it ends in the new language.
TEST(Language, TheDiskPageKeepsItsState) {
    DiskScene d;
    d.page.open_drive(QByteArray::fromStdString(d.tree.root));
    // The drive's own list must have arrived before the folder is opened, or the wait for two rows
    // could be looking at the wrong list.
    ASSERT_TRUE(wait_until([&] { return list_of(d.page).rowCount() > 0; }));
    d.page.open_folder(d.at("Folder"));
    ASSERT_TRUE(wait_until([&] { return list_of(d.page).rowCount() == 2; }));
    FileListView& list = *d.page.browser().list();
    list.sortByColumn(0, Qt::AscendingOrder);
    // The sort is not finished when sortByColumn returns. The row is looked up only afterwards,
    // since ordering moves rows.
    ASSERT_TRUE(wait_until([&] { return !list_of(d.page).ordering(); }));
    const QModelIndex inner = row_named(list_of(d.page), d.at("Folder/inner.TXT"));
    list.selectionModel()->setCurrentIndex(inner, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    LanguageSwitch language;
    language.apply(UiLanguage::english);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.page.model().folder(), d.at("Folder"));
    // Compared by path and not by row number, so a list rebuilt in the new language passes as long
    // as the same entry is current.
    EXPECT_EQ(DiskPageView::row_path(list.currentIndex()), d.at("Folder/inner.TXT"));
    EXPECT_EQ(list_of(d.page).sort_column(), 0);
    EXPECT_EQ(list.header()->sortIndicatorSection(), 0);
    EXPECT_EQ(list_of(d.page).headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
    // The status line a page rests on changes with the language, not at its next report.
    EXPECT_TRUE(d.window.status().startsWith(QStringLiteral("Current folder: "))) << d.window.status().toStdString();

    language.apply(UiLanguage::chinese);
    d.page.scan();
    // Makes sure that the switch below falls within the scan. Had it ended already, its last line
    // would be worded in Chinese first and the test would show less than it claims.
    ASSERT_TRUE(d.page.model().scanning());
    language.apply(UiLanguage::english);
    // The scan began in Chinese and ends in English, so its final line must be worded when it is
    // shown and not when the scan starts.
    ASSERT_TRUE(wait_until([&] { return d.window.status().startsWith(QStringLiteral("Scan finished: ")); }))
        << d.window.status().toStdString();
    // With the scan over, no further report will come; the finished line has to be worded anew by
    // the switch itself.
    language.apply(UiLanguage::chinese);
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.window.status().startsWith(QStringLiteral("扫描完成"))) << d.window.status().toStdString();
}
