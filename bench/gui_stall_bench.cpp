// The GUI stall benchmark: drives the real disk page offscreen through the
// actions a user takes on a big drive and prints, per action, the wall time
// and the worst gap between the ticks of a 5 ms heartbeat timer (how long the
// window could not respond). Uses only the page's own handlers and the status
// line, so the same program measures any version of the page.
//
// Usage: quiva-gui-stall DRIVE_DIR BIG_FOLDER BIG_KEYWORD DELETE_FOLDER TRASH_FILE STOP_FOLDER [EXPORT_FILE]
// (DELETE_FOLDER-2 is deleted while the user switches drives; EXPORT_FILE, an
// exported scan of DRIVE_DIR, is read back and browsed in both size modes.)
#include "app/disk/browse_extras.h"
#include "app/disk/delete_progress_panel.h"
#include "app/disk/disk_page_view.h"
#include "app/disk/disk_scanner_qt.h"
#include "app/disk/file_browser_view.h"
#include "app/disk/file_list_model.h"
#include "app/disk/file_list_view.h"
#include "app/disk/largest_files_panel.h"
#include "app/disk/treemap_view.h"
#include "app/shell/main_window.h"
#include "engines/fileops/file_operations.h"
#include "platform/system_stats.h"
#include "widgets/animated_button.h"

#include "two_million_tree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The real statistics, with the benchmark folder as the only drive.
class OneDriveStats : public quiva::SystemStats {
public:
    // Takes over the real source for the calls that are forwarded. _second is not a parameter:
    // main sets it before the window is built.
    OneDriveStats(std::shared_ptr<quiva::SystemStats> real, std::string root)
        : _real(std::move(real)), _root(std::move(root)) {}
    quiva::Outcome<int> cpu_count(bool logical) override { return _real->cpu_count(logical); }
    quiva::Outcome<double> cpu_percent(double s) override { return _real->cpu_percent(s); }
    std::optional<quiva::CpuFreq> cpu_freq() override { return _real->cpu_freq(); }
    quiva::Outcome<quiva::VirtualMemory> virtual_memory() override { return _real->virtual_memory(); }
    quiva::Outcome<quiva::SwapMemory> swap_memory() override { return _real->swap_memory(); }
    quiva::Outcome<std::vector<quiva::Partition>> disk_partitions() override {
        // Presents two ordinary folders as mounted drives. Their usage is still asked of the real
        // statistics, through disk_usage.
        return std::vector<quiva::Partition>{{_root, _root, "bench", "rw"}, {_second, _second, "bench", "rw"}};
    }
    std::string _second;
    quiva::Outcome<quiva::DiskUsage> disk_usage(const std::string& path) override { return _real->disk_usage(path); }
    // The network and process calls answer with empty values and never reach _real, so the
    // machine's own connections and processes add no work to the timings.
    quiva::Outcome<quiva::NetIoCounters> net_io_counters() override { return quiva::NetIoCounters{}; }
    quiva::Outcome<std::vector<quiva::Connection>> net_connections() override {
        return std::vector<quiva::Connection>{};
    }
    quiva::Outcome<std::map<std::string, std::vector<quiva::InterfaceAddress>>> net_if_addrs() override {
        return std::map<std::string, std::vector<quiva::InterfaceAddress>>{};
    }
    quiva::Outcome<std::vector<int>> pids() override { return std::vector<int>{}; }
    quiva::Outcome<std::string> process_name(int) override { return std::string{}; }
    quiva::Outcome<double> boot_time() override { return _real->boot_time(); }

private:
    std::shared_ptr<quiva::SystemStats> _real;
    std::string _root;
};

// The real window with the disk page; the other pages are plain.
class BenchWindow : public MainWindow {
public:
    // factory() has to be static, because it runs before the MainWindow base exists. The
    // statistics are set in the body, once the base has been built.
    explicit BenchWindow(std::shared_ptr<quiva::SystemStats> stats) : MainWindow(factory()) {
        system_stats = std::move(stats);
    }
    QWidget* _create_hardware_page() override { return new QWidget; }
    QWidget* _create_network_page() override { return new QWidget; }
    QWidget* _create_about_page() override { return new QWidget; }
    void _start_network_monitor() override {}

private:
    static EngineFactory factory() {
        EngineFactory f;
        // Only the file operations and the scanner are real; the other engines are null. The
        // delete and trash steps therefore change the folders named on the command line, which
        // have to be made again before another run.
        f.sound_manager = [] { return nullptr; };
        f.config_rating = [] { return nullptr; };
        f.network_monitor = [] { return nullptr; };
        f.disk_analyzer = [] { return nullptr; };
        f.file_operations = [] { return std::make_shared<quiva::FileOperations>(); };
        f.disk_scanner = [] { return std::make_shared<DiskScannerQt>(); };
        f.hardware_info = [] { return nullptr; };
        return f;
    }
};

// Worst gap between heartbeat ticks while it runs.
class Heartbeat {
public:
    // A tick is delivered only when the event loop is free, so a handler that runs for 80 ms shows
    // up as a gap of about 80 ms, against about 5 ms when idle. The precise timer type avoids the
    // looser timing of Qt's default one.
    Heartbeat() {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(5);
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] {
            // restart() returns the time since the last tick and begins the next interval in one
            // call, so no time is lost between gaps. What _report spends counts towards the
            // following gap.
            const qint64 gap = _since.restart();
            _worst = std::max(_worst, gap);
            if (gap > 50 && _report) _report(gap);
        });
    }
    // Forgets the worst gap of the previous step, so one Heartbeat can serve the whole run. _since
    // is started here because the first tick already reads it.
    void start() {
        _worst = 0;
        _since.start();
        _timer.start();
    }
    qint64 stop() {
        _timer.stop();
        // The stretch since the last tick counts too. A stall at the very end of a step has no
        // tick after it and would be missing from _worst.
        return std::max(_worst, _since.elapsed());
    }

    // Told of every gap over 50 ms as it ends (QUIVA_GUI_GAPS=1 prints them).
    std::function<void(qint64)> _report;

private:
    QTimer _timer;
    QElapsedTimer _since;
    qint64 _worst = 0;
};

// Spins the event loop until `done`, at most `limit_ms`.
bool spin_until(const std::function<bool()>& done, int limit_ms = 600000) {
    QElapsedTimer t;
    t.start();
    // The condition is asked before any event is handled, so one that already holds returns at
    // once. It is asked again on every turn and may do work of its own, as stop_half_way does. A
    // condition that is always false turns the call into a pause of limit_ms with events still
    // running.
    while (!done()) {
        if (t.elapsed() > limit_ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Clicks Yes in the next question box, once `ready` says so.
void answer_yes_soon(std::function<bool(QMessageBox&)> ready = nullptr) {
    // Call this before the action that asks the question. A modal box can hold that action in an
    // event loop of its own, and a timer already running still fires there.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, ready] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                // While ready refuses, the timer keeps running and asks again 5 ms later.
                if (ready && !ready(*box)) return;
                // The timer stops before the click, because the click can run further events and
                // another tick could press Yes twice. It is deleted later, not here, since this
                // code runs inside the timer's own signal.
                poll->stop();
                poll->deleteLater();
                yes->click();
            }
        }
    });
    poll->start();
}

// With QUIVA_GUI_SHOTS=DIR (run under a real X server), pictures of the
// screen at chosen moments go there; the figures of such a run do not count.
void shoot(const char* name) {
    const char* dir = std::getenv("QUIVA_GUI_SHOTS");
    if (dir == nullptr) return;
    // Window 0 stands for the whole screen, so a question box lying over the page is in the
    // picture as well.
    QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
    picture.save(QString::fromLocal8Bit(dir) + "/" + QString::fromLatin1(name));
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the argument count is checked, because QApplication removes the options it
    // knows, such as -platform, from argc and argv.
    QApplication app(argc, argv);
    if (argc != 7 && argc != 8) {
        std::fprintf(stderr, "Usage: quiva-gui-stall DRIVE_DIR BIG_FOLDER BIG_KEYWORD DELETE_FOLDER TRASH_FILE "
                             "STOP_FOLDER [EXPORT_FILE]\n");
        return 2;
    }
    const std::string export_file = argc == 8 ? argv[7] : std::string();
    const std::string drive = argv[1], big = argv[2], delete_folder = argv[4], trash_file = argv[5],
                      stop_folder = argv[6];
    const QString keyword = QString::fromLocal8Bit(argv[3]);

    auto stats = std::make_shared<OneDriveStats>(quiva::default_system_stats(), drive);
    // A second drive to switch to: the big folder stands for one.
    stats->_second = big;
    BenchWindow window(stats);
    window.show();
    // Both pointers are used right below, so the run cannot go on without them. They are waited
    // for with events running, and a timeout ends the program with code 1.
    if (!spin_until([&] { return window.disk_page_view != nullptr && window.status_label != nullptr; }, 30000)) {
        std::fprintf(stderr, "the disk page was not built\n");
        return 1;
    }
    spin_until([] { return false; }, 1500);  // the loading screen goes
    DiskPageView& page = *window.disk_page_view;
    if (std::getenv("QUIVA_GUI_SHOTS") != nullptr) window._switch_tab(QStringLiteral("disk"));
    auto status = [&] { return window.status_label->text(); };
    auto listed = [&] {
        // Matches the two ways a listing ends: "current folder: ..." or "the folder is empty or
        // cannot be accessed". It sees only the text, so a step that starts with such a text
        // showing must first replace it to notice the new listing.
        return status().startsWith(QStringLiteral("当前目录: ")) || status() == QStringLiteral("该目录为空或无法访问");
    };

    // One row of the table. The loop at the end of main runs prepare, lets the window settle,
    // starts the clocks, calls act and then polls done. Whatever belongs to the setup goes into
    // prepare, since waiting inside act is part of the measured time.
    struct Step {
        const char* name;
        std::function<void()> act;
        std::function<bool()> done;
        std::function<void()> prepare = nullptr;  // before the clock starts
        const char* picture = nullptr;            // a picture once done (QUIVA_GUI_SHOTS)
    };
    BrowseExtras& extras = page.browser().extras();
    const std::string two_million = "/2m";
    // Clicks "■ 停止" once the running delete's progress line passes half of its total.
    QElapsedTimer stop_clicked;
    // Stays -1 when no stop was measured, and the closing line about it is then left out.
    qint64 stop_to_stopped = -1;
    // Serves as the done condition of the stop step and also does the clicking. On each poll it
    // reads "deleted N / M items" from the status line and clicks once N * 2 reaches M, so at
    // 50,000 of 100,000. stop_asked() keeps later polls from clicking again.
    auto stop_half_way = [&] {
        static const std::regex progress("正在删除 .*：已删除 ([0-9]+) / ([0-9]+) 项.*");
        std::smatch m;
        const std::string line = status().toStdString();
        if (page.browser().delete_progress().following() && !page.browser().delete_progress().stop_asked() &&
            std::regex_match(line, m, progress) && std::stoull(m[1]) * 2 >= std::stoull(m[2])) {
            shoot("delete-progress.png");
            // Started before the click, so the time spent in the button's handler is part of the
            // result.
            stop_clicked.start();
            page.browser().delete_progress().stop_button->click();
        }
        // Taken on the first poll that sees the "deletion stopped" text; the check for a negative
        // value keeps later polls from overwriting it.
        if (stop_to_stopped < 0 && stop_clicked.isValid() && status().startsWith(QStringLiteral("已停止删除")))
            stop_to_stopped = stop_clicked.elapsed();
        // The step also ends if the delete is over without a stop. The placeholder "bench" marks a
        // delete that has not yet reported anything, when the panel is not following either.
        return status().startsWith(QStringLiteral("已停止删除")) ||
               (!page.browser().delete_progress().following() && status() != QStringLiteral("bench"));
    };
    QString before;
    // The order matters, because steps build on the state left by earlier ones: the cached
    // reopening needs the scan before it, and the treemap draws the tree loaded for the largest
    // files.
    std::vector<Step> steps = {
        {"open the drive", [&] { page.open_drive(QByteArray::fromStdString(drive)); },
         [] { return true; }},
        {"scan the drive", [&] { page.scan(); },
         [&] { return status().startsWith(QStringLiteral("扫描完成")) || status() == QStringLiteral("扫描已取消"); }},
        {"list the big folder", [&] { page.open_folder(big); }, listed},
        {"go back up", [&] { page.go_up(); }, listed},
        {"back to the drives and reopen (cached scan)",
         [&] {
             // Leaves the drive and opens it again without calling scan(), so the finished-scan
             // text has to come from the result already held.
             page.show_drives();
             page.open_drive(QByteArray::fromStdString(drive));
         },
         [&] { return status().startsWith(QStringLiteral("扫描完成")); }},
        {"search, 100k matches",
         [&] {
             page.browser().set_search_text(keyword);
             page.search();
         },
         [&] { return status().startsWith(QStringLiteral("搜索完成")); }},
        {"search, no match",
         [&] {
             // A search without a match reports "not found" instead of "search finished", so this
             // step waits for a different text.
             page.browser().set_search_text(QStringLiteral("zq-no-such-name"));
             page.search();
         },
         [&] { return status().startsWith(QStringLiteral("未找到")); }},
        {"delete a 20k-file folder",
         [&] {
             // Returns from the search results to the drive's listing first. This happens inside
             // act, so it is part of the measured time.
             page.open_folder(drive);
             spin_until(listed);
             // The listing just awaited would satisfy listed() at once. The placeholder makes the
             // step wait for the listing that follows the delete.
             window.status_label->setText(QStringLiteral("bench"));
             answer_yes_soon();
             page.delete_path(delete_folder);
         },
         [&] { return listed(); }},
        {"switch drives during a delete",
         [&] {
             page.open_folder(drive);
             spin_until(listed);
             answer_yes_soon();
             // The drive changes below are made without waiting for this delete. The step is done
             // when the model has no pending action and shows a folder again, whatever the status
             // line says.
             page.force_delete_path(delete_folder + "-2");
             page.show_drives();
             page.open_drive(QByteArray::fromStdString(big));
             spin_until(listed);
             page.show_drives();
             page.open_drive(QByteArray::fromStdString(drive));
         },
         [&] { return page.model().pending_actions().empty() && page.model().listed_node() != nullptr; }},
        {"navigate during a scan",
         [&] {
             page.scan();
             page.open_folder(big);
             // While the scan runs its progress owns the status line, so the
             // listing is seen in the model, not in the status text.
             spin_until([&] {
                 const auto& node = page.model().listed_node();
                 // The node can be null while no folder is listed, so it is tested before its path
                 // is compared.
                 return node != nullptr && node->path_equals(big);
             });
             page.go_up();
         },
         [&] { return !page.model().scanning() && status().startsWith(QStringLiteral("扫描完成")); }},
        {"move a file to the trash",
         [&] {
             // Clears the listing text left in the status line, so that listed() answers for the
             // move and not for what came before.
             window.status_label->setText(QStringLiteral("bench"));
             answer_yes_soon();
             page.move_to_recycle_bin(trash_file);
         },
         [&] { return listed(); }},
        {"delete a 100,000-entry folder, stop halfway",
         [&] {
             window.status_label->setText(QStringLiteral("bench"));
             // The counter lives in the capture and so survives from one tick to the next. With
             // pictures on, the first 59 ticks refuse and the 60th accepts, about 300 ms at 5 ms a
             // tick; without pictures the first tick accepts.
             answer_yes_soon([ticks = 0](QMessageBox&) mutable {
                 // For a picture, the box is given time to be drawn.
                 if (std::getenv("QUIVA_GUI_SHOTS") != nullptr && ++ticks < 60) return false;
                 shoot("delete-question.png");
                 return true;
             });
             page.delete_path(stop_folder);
         },
         stop_half_way},
        {"sort 100k rows by name", [&] { page.browser().list()->sortByColumn(0, Qt::AscendingOrder); },
         [&] { return !page.browser().list_model().ordering(); },
         [&] {
             // Listing the folder is setup and stays outside the clock. Waiting for rows as well
             // as for the right node makes sure there is something to sort.
             page.open_folder(big);
             spin_until([&] {
                 const auto& node = page.model().listed_node();
                 return node != nullptr && node->path_equals(big) && page.browser().list_model().rowCount() > 0;
             });
         },
         "sorted-by-name.png"},
        {"largest files of 2M", [&] { extras.largest_button->setChecked(true); },
         [&] { return !extras.largest->finding() && !extras.largest->files().empty(); },
         [&] {
             page.browser().list()->sortByColumn(1, Qt::DescendingOrder);
             // Fetched during prepare, so the cost of making the tree does not count towards
             // finding the largest files.
             const quiva::FileInfoPtr tree = bench_tree::two_million();
             std::printf("(the 2M tree: %s entries)\n", tree && tree->items() ? std::to_string(*tree->items()).c_str() : "?");
             // The tree is handed to the model under a made-up drive path and opened from there,
             // so this step asks for no scan of a disk.
             page.model().set_tree(two_million, {tree});
             page.model().open_drive(two_million);
         },
         "largest-files.png"},
        {"treemap of 2M", [&] { extras.treemap_button->setChecked(true); },
         [&] { return !extras.treemap->drawing() && extras.treemap->cell_count() > 0; },
         [&] { extras.largest_button->setChecked(false); }, "treemap.png"},
    };
    // These steps need the exported scan and are added only when its path was given. They come
    // last, since they replace the drive being viewed with the imported one.
    if (!export_file.empty()) {
        steps.push_back({"read back the drive's export",
                         [&] {
                             page.show_drives();
                             page.open_scan_file(export_file);
                         },
                         [&] { return !page.model().importing() && page.model().viewing_import(); }});
        steps.push_back({"占用空间 in the big folder (read back)",
                         [&] {
                             page.open_folder(big);
                             spin_until(listed);
                             // Sends the signal of the browser directly, so the handlers connected
                             // to it run as they would for a choice made in the window. The next
                             // step switches back to lengths in the same way.
                             emit page.browser().size_mode_chosen(SizeMode::usage);
                         },
                         [&] { return !page.browser().list_model().ordering(); }});
        steps.push_back({"文件大小 again", [&] { emit page.browser().size_mode_chosen(SizeMode::length); },
                         [&] { return !page.browser().list_model().ordering(); }});
    }

    Heartbeat heartbeat;
    if (std::getenv("QUIVA_GUI_GAPS") != nullptr)
        heartbeat._report = [&](qint64 gap) {
            std::printf("  gap %lld ms, status then: %s\n", static_cast<long long>(gap), status().toUtf8().constData());
        };
    std::printf("| action | wall ms | worst gap ms |\n|---|---:|---:|\n");
    int over = 0;
    for (const Step& step : steps) {
        if (step.prepare) step.prepare();
        // Lets events left over from prepare or the previous step run out before the heartbeat
        // starts, so their stalls are not charged to this step.
        spin_until([] { return false; }, 300);  // settle
        QElapsedTimer wall;
        heartbeat.start();
        wall.start();
        step.act();
        // False after ten minutes without done. The row is then marked and the run goes on with
        // the next step.
        const bool finished = spin_until(step.done);
        const qint64 ms = wall.elapsed();
        const qint64 gap = heartbeat.stop();
        // Gaps are whole milliseconds and the limit itself passes: 50 is accepted, 51 counts.
        if (gap > 50) ++over;
        if (step.picture != nullptr) {
            // Both clocks have been read by now, so the time given to drawing and saving the
            // picture stays out of the row.
            spin_until([] { return false; }, 500);
            shoot(step.picture);
        }
        std::printf("| %s | %lld | %lld |%s\n", step.name, static_cast<long long>(ms), static_cast<long long>(gap),
                    finished ? "" : " (did not finish)");
        // Keeps the finished rows visible when the output goes to a file or pipe and a later step
        // hangs or crashes.
        std::fflush(stdout);
    }
    std::printf("status at the end: %s\n", status().toUtf8().constData());
    if (stop_to_stopped >= 0)
        std::printf("from \"■ 停止\" to the stopped status (counting what is left included): %lld ms\n",
                    static_cast<long long>(stop_to_stopped));
    shoot("delete-stopped.png");
    // 3 means that at least one step had a gap over the limit, which sets it apart from 1 for a
    // page that was not built and 2 for wrong arguments.
    return over == 0 ? 0 : 3;
}
