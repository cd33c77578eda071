// Scans read from a file (another machine's, or an earlier one): the file
// asked for, the read on a worker with its progress and stop, the file's card
// opened, and search inside the file's tree.

#include "app/disk/disk_page_view.h"

#include "app/disk/disk_scanner_qt.h"
#include "app/disk/disk_search_worker.h"
#include "app/disk/disk_texts.h"
#include "app/disk/file_browser_view.h"
#include "app/shell/main_window.h"
#include "engines/exchange/export_reader.h"
#include "engines/scan/scan_arena.h"
#include "platform/native_paths.h"

#include <QFile>
#include <QFileDialog>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

// Progress goes to the window at most this often.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

// Read in a fixed order by open_scan_file: `stopped` first, then a null `root` as a failure
// explained by `error`, and otherwise the tree with its `partial` mark.
struct ReadOutcome {
    quiva::FileInfoPtr root;
    bool partial = false;
    bool stopped = false;
    std::string error;
};

// Runs on the worker and touches no page state: progress leaves through `report`, everything else
// through the returned outcome.
ReadOutcome read_scan_file(const std::string& file, std::stop_token stop,
                           const std::function<void(std::uint64_t, std::uint64_t)>& report) {
    ReadOutcome outcome;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        outcome.error = std::string(std::strerror(errno));
        return outcome;
    }
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    // tellg gives -1 on failure, which must not turn into a huge unsigned size; it counts as 0.
    const std::uint64_t total = end > 0 ? std::uint64_t(end) : 0;
    in.seekg(0, std::ios::beg);
    auto last = std::chrono::steady_clock::now();
    // The reader counts bytes of the file (compressed ones for gzip), so they measure against its size.
    const auto progress = [&](std::uint64_t done) {
        // Tested on each call, ahead of the time limit, so a stop need not wait for the next
        // report.
        if (stop.stop_requested()) return false;
        const auto now = std::chrono::steady_clock::now();
        // `last` begins at the start of the read: with calls at 40, 90 and 130 ms the one at 130
        // reports first, and the next report comes at 230 or later. A read shorter than 100 ms
        // reports nothing.
        if (now - last >= kProgressEvery) {
            last = now;
            report(std::min(done, total), total);
        }
        return true;
    };
    quiva::ImportResult result;
    try {
        result = quiva::import_export(in, quiva::native_path_rules(), progress);
    } catch (const std::exception& e) {
        // The throw skipped the assignment, so `result` has no arena and the text comes out below
        // as an ordinary failure.
        result.error = e.what();
    }
    // Comes before the arena check: a read cut short by the user counts as stopped, whether it
    // left an error or a tree.
    if (stop.stop_requested()) {
        outcome.stopped = true;
        return outcome;
    }
    if (!result.arena) {
        outcome.error = result.error;
        return outcome;
    }
    outcome.partial = result.partial;
    outcome.root = quiva::FileInfo::scan_root(std::move(result.arena));
    return outcome;
}

}  // namespace

void DiskPageView::_choose_scan_file() {
    const QString file = QFileDialog::getOpenFileName(
        &window, tr("打开扫描文件"), QString(), tr("扫描文件 (*.json *.json.gz *.gz *.ncdu);;所有文件 (*)"));
    // An empty name means the dialog was cancelled. encodeName gives the bytes the file system
    // uses, which the stream opens as they are.
    if (!file.isEmpty()) open_scan_file(QFile::encodeName(file).toStdString());
}

void DiskPageView::open_scan_file(const std::string& file) {
    // The scanner itself is asked, not just the model: a worker the model has forgotten may still
    // be running.
    if (window.disk_scanner && window.disk_scanner->is_running()) {
        _model.set_status(disk_texts::scan_running());
        return;
    }
    _stop_list_work();
    const auto ticket = _model.begin_import(file);
    if (!ticket) return;
    if (!browser_shown()) _animate_disk_view_switch(0, 1);
    _browser->show_drive_usage(std::nullopt);

    QPointer<DiskPageView> self(this);
    const ScanTicket t = *ticket;
    // The job holds its own copy of the ticket, and both kinds of message are queued to the GUI
    // thread, where the model is used. They come from one thread to one receiver, so progress
    // posted earlier arrives before the outcome.
    _import_stop = jobs.start([self, t](std::stop_token stop) {
        const auto report = [self, t](std::uint64_t done, std::uint64_t total) {
            QMetaObject::invokeMethod(
                self, [self, t, done, total] { if (self) self->_model.import_progress(t, done, total); },
                Qt::QueuedConnection);
        };
        ReadOutcome outcome = read_scan_file(t.path, stop, report);
        // The page joins this thread before it goes, so it is alive while this posts.
        QMetaObject::invokeMethod(
            self,
            [self, t, outcome = std::move(outcome)]() mutable {
                if (!self) return;
                if (outcome.stopped) {
                    self->_model.import_failed(t, disk_texts::import_stopped());
                } else if (!outcome.root) {
                    self->_model.import_failed(t, disk_texts::import_failed(outcome.error));
                } else {
                    self->_model.apply_import(t, std::move(outcome.root), outcome.partial);
                }
            },
            Qt::QueuedConnection);
    });
}

// Only asks for the stop. The model goes on importing, and refuses another read, until the
// worker's outcome arrives and import_failed ends the job.
void DiskPageView::_stop_import() {
    _import_stop.request_stop();
    _model.import_stopping();
}

void DiskPageView::_open_imported() {
    _stop_list_work();
    _browser->show_drive_usage(std::nullopt);
    // With no imported tree held, the cards stay in view.
    if (_model.open_import()) _animate_disk_view_switch(0, 1);
}

// The folder is looked up here, on the GUI thread, because the model must not be used from the
// worker; the job gets the arena, a node index and copies of the texts.
std::stop_source DiskPageView::_search_imported(const std::string& folder, const QString& needle,
                                                const std::shared_ptr<SearchFeed>& feed) {
    const HeldTree* held = _model.imported_tree();
    const quiva::FileInfoPtr node = held ? quiva::find_node(held->root, folder, _model.rules()) : nullptr;
    std::shared_ptr<const quiva::ScanArena> arena;
    std::uint32_t index = 0;
    if (node && node->children.arena()) {
        // The arena outlives the search even if the tree is replaced meanwhile.
        arena = node->children.shared_arena();
        index = node->children.arena_node();
    }
    return jobs.start([feed, arena, index, folder, needle](std::stop_token stop) {
        if (arena) {
            run_arena_search(*arena, index, folder, needle, stop, *feed);
        } else {
            // With no held tree, no such folder or no arena behind it there is nothing to walk.
            // The feed is still marked finished, under its lock, so that the search can end
            // without hits.
            std::lock_guard lock(feed->mutex);
            feed->finished = true;
        }
    });
}
