// The page's drives: the cards' facts and the open drive's usage, read on
// workers, the switch between the cards and the browser, and the mount watch
// that keeps the cards true while they show.

#include "app/disk/disk_page_view.h"

#include "app/disk/disk_scanner_qt.h"
#include "app/disk/drive_cards_view.h"
#include "app/disk/file_browser_view.h"
#include "app/shell/console.h"
#include "app/shell/main_window.h"
#include "app/shell/sound_manager.h"
#include "platform/native_paths.h"

#include <QMetaObject>


void DiskPageView::_read_drive_cards() {
    const std::shared_ptr<quiva::SystemStats> stats = window.system_stats;
    if (!stats) return;
    const DrivesTicket ticket = _model.begin_drive_cards();
    DiskPageView* self = this;
    jobs.start([self, stats, ticket](std::stop_token stop) {
        // No partition list: no cards, as for a drive that is not ready.
        const std::vector<quiva::Partition> partitions =
            stats->disk_partitions().value_or(std::vector<quiva::Partition>{});
        std::vector<DriveCard> cards;
        for (const auto& partition : partitions) {
            if (stop.stop_requested()) return;
            // A drive that is not ready gets no card, silently.
            if (quiva::Outcome<quiva::DiskUsage> usage = stats->disk_usage(partition.mountpoint))
                cards.push_back({partition.device, *usage});
        }
        // The page joins this thread before it goes, so it is alive while this posts.
        QMetaObject::invokeMethod(
            self, [self, ticket, cards = std::move(cards)]() mutable {
                self->_model.apply_drive_cards(ticket, std::move(cards));
            },
            Qt::QueuedConnection);
    });
}

void DiskPageView::watch_mounts(std::shared_ptr<quiva::MountWatch> watch) {
    // Assigning stops the running watch and waits for it, which its stop wakes at once.
    _mount_watcher = {};
    if (!watch) return;
    DiskPageView* self = this;
    _mount_watcher = std::jthread([self, watch](std::stop_token stop) {
        while (watch->wait_for_change(stop)) {
            // The page joins this thread before it goes, so it is alive while this posts.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    // The browser keeps its drive; the cards are read anew when they show again.
                    if (!self->browser_shown()) self->_read_drive_cards();
                },
                Qt::QueuedConnection);
        }
    });
}

void DiskPageView::_read_drive_usage(const std::string& drive) {
    const std::shared_ptr<quiva::SystemStats> stats = window.system_stats;
    if (!stats) return;
    const std::string root = quiva::child_prefix(drive, quiva::native_path_rules());
    DiskPageView* self = this;
    jobs.start([self, stats, drive, root](std::stop_token) {
        std::optional<quiva::DiskUsage> usage;
        if (const quiva::Outcome<quiva::DiskUsage> read = stats->disk_usage(root)) usage = *read;
        else
            console_line(QStringLiteral("更新磁盘空间显示失败: %1").arg(QString::fromStdString(read.error())));
        // The page joins this thread before it goes, so it is alive while this posts.
        QMetaObject::invokeMethod(
            self,
            [self, drive, usage] {
                if (self->_model.drive() != drive) return;
                self->_browser->show_drive_usage(usage);
                self->_model.set_drive_free(drive, usage ? std::optional<std::uint64_t>(usage->free) : std::nullopt);
            },
            Qt::QueuedConnection);
    });
}

void DiskPageView::open_drive(const QByteArray& drive) {
    const std::string text = drive.toStdString();
    if (window.sound_manager) window.sound_manager->play_click();
    _stop_list_work();
    _browser->show_drive_usage(std::nullopt);
    if (const auto ticket = _model.open_drive(text)) _start_listing(*ticket);
    _read_drive_usage(text);
    _animate_disk_view_switch(0, 1);
}

void DiskPageView::show_drives() {
    if (window.sound_manager) window.sound_manager->play_click();
    if (window.disk_scanner && window.disk_scanner->is_running()) window.disk_scanner->stop();
    if (_model.importing()) _stop_import();
    _stop_list_work();
    _model.close_drive();
    // The cards come back at once with the scanned marks; their usage follows from a worker.
    _cards->draw(_model);
    _read_drive_cards();
    _animate_disk_view_switch(1, 0);
}
