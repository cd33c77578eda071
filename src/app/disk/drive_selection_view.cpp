/*
 * Holds the drive side of the disk page: the card row, the drive's fill bar and the moves between
 * the drive view and the browsing view. Slow readings of partitions and usage run as jobs on
 * worker threads, which touch no widget or model; they post their results back to the page with a
 * queued call. A result carries a ticket or the drive's name, so that it can be matched with what
 * the page shows by then. Opening a drive and going back both stop the running list work before
 * the model moves on.
 */
#include "app/disk/disk_page_view.h"

#include "app/shell/console.h"
#include "app/disk/disk_scanner_qt.h"
#include "app/disk/file_list_model.h"
#include "app/shell/main_window.h"
#include "app/shell/sound_manager.h"
#include "engines/scan/path_rules.h"
#include "widgets/battery_drive_widget.h"
#include "widgets/pie_chart_widget.h"
#include "widgets/segmented_progress_bar.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <QMetaObject>

#include <exception>

QWidget* DiskPageView::_create_drives_view() {
    const auto c = CYBERPUNK_COLORS;
    drives_view_widget = new QWidget;
    auto* layout = new QVBoxLayout(drives_view_widget);
    layout->setSpacing(15);

    auto* heading = new QLabel(QStringLiteral("选择磁盘"));
    heading->setFont(FONTS["header"]);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(c["text_primary"]));
    layout->addWidget(heading);

    auto* hint = new QLabel(QStringLiteral("点击电池卡片选择要分析的磁盘"));
    hint->setFont(FONTS["small"]);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(c["text_secondary"]));
    layout->addWidget(hint);

    drives_scroll = new QScrollArea;
    drives_scroll->setWidgetResizable(true);
    drives_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    drives_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    drives_scroll->setFixedHeight(380);
    drives_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { border: none; background: %1; }"
        "QScrollBar:horizontal { background: %1; height: 12px; border-radius: 6px; }"
        "QScrollBar::handle:horizontal { background: %2; border-radius: 6px; min-width: 30px; }"
        "QScrollBar::handle:horizontal:hover { background: %3; }")
                                     .arg(c["bg_primary"], c["bg_secondary"], c["accent"]));
    drives_container = new QWidget;
    drives_layout = new QHBoxLayout(drives_container);
    drives_layout->setSpacing(20);
    drives_layout->setAlignment(Qt::AlignLeft);
    // The scroll area takes ownership of the container here, and with it of the layout that
    // _draw_drive_cards() refills.
    drives_scroll->setWidget(drives_container);
    layout->addWidget(drives_scroll);
    auto* file_row = new QHBoxLayout;
    file_row->addWidget(_create_scan_file_button());
    file_row->addStretch();
    layout->addLayout(file_row);
    layout->addStretch();
    return drives_view_widget;
}

void DiskPageView::_read_drive_cards() {
    // The job captures this shared pointer by value, so the statistics object outlives the reading
    // even if the window lets go of its own.
    const std::shared_ptr<quiva::SystemStats> stats = window.system_stats;
    if (!stats) return;
    // Taken before the job starts and handed back with the cards, so the model is told which
    // request the result belongs to.
    const DrivesTicket ticket = _model.begin_drive_cards();
    DiskPageView* self = this;
    jobs.start([self, stats, ticket](std::stop_token stop) {
        std::vector<quiva::Partition> partitions;
        try {
            partitions = stats->disk_partitions();
        } catch (const std::exception&) {
            // No partition list: no cards, as for a drive that is not ready.
        }
        std::vector<DriveCard> cards;
        for (const auto& partition : partitions) {
            // Checked before each drive, since one usage reading can take a while. A stopped job
            // posts nothing, and the cards already drawn stay.
            if (stop.stop_requested()) return;
            try {
                // disk_usage() runs before anything is appended, so a drive whose reading throws
                // leaves no half-filled card and the loop goes on with the next one.
                cards.push_back({partition.device, stats->disk_usage(partition.mountpoint)});
            } catch (const std::exception&) {
                // A drive that is not ready gets no card, silently.
            }
        }
        // The page joins this thread before it goes, so it is alive while this posts.
        QMetaObject::invokeMethod(
            self, [self, ticket, cards = std::move(cards)]() mutable {
                // The lambda is mutable because it moves its captured cards on into the model.
                self->_model.apply_drive_cards(ticket, std::move(cards));
            },
            Qt::QueuedConnection);
    });
}

void DiskPageView::_draw_drive_cards() {
    // Each taken item belongs to this loop and is deleted at once, while its widget waits for the
    // event loop: the redraw may have been started from a signal of that widget.
    while (QLayoutItem* item = drives_layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The window's list points at the cards just scheduled for deletion, so it is emptied before
    // the new ones go in.
    window.drive_widgets.clear();
    for (const DriveCard& drive : _model.drive_cards()) {
        auto* card = new BatteryDriveWidget(QByteArray::fromStdString(drive.drive), drive.usage,
                                            _model.has_tree(drive.drive));
        connect(card, &BatteryDriveWidget::clicked, this, &DiskPageView::open_drive);
        drives_layout->addWidget(card);
        window.drive_widgets.append(card);
    }
    _add_import_card();
    // Added after the last card, since a stretch takes up the free width at the place where it
    // stands.
    drives_layout->addStretch();
}

void DiskPageView::_update_disk_space_display(std::optional<quiva::DiskUsage> usage) {
    if (!usage) {
        disk_space_bar->setValue(0);
        return;
    }
    // The fraction is cut off before the comparisons: 90.9 becomes 90 and stays orange, 91 is the
    // first red value, and 70.9 still has the accent colour.
    const int percent = int(usage->percent);
    QString color = CYBERPUNK_COLORS["accent"];
    if (percent > 90) color = QStringLiteral("#ff3333");
    else if (percent > 70) color = QStringLiteral("#ffaa00");
    disk_space_bar->setColor(color);
    disk_space_bar->setValue(percent);
}

void DiskPageView::_read_drive_usage(const std::string& drive) {
    const std::shared_ptr<quiva::SystemStats> stats = window.system_stats;
    if (!stats) return;
    const std::string root = quiva::child_prefix(drive, quiva::native_path_rules());
    DiskPageView* self = this;
    jobs.start([self, stats, drive, root](std::stop_token) {
        std::optional<quiva::DiskUsage> usage;
        try {
            // A failed reading leaves `usage` empty and is still posted, which empties the bar and
            // clears the free space.
            usage = stats->disk_usage(root);
        } catch (const std::exception& e) {
            console_line(QStringLiteral("更新磁盘空间显示失败: %1").arg(QString::fromUtf8(e.what())));
        }
        // The page joins this thread before it goes, so it is alive while this posts.
        QMetaObject::invokeMethod(
            self,
            [self, drive, usage] {
                // The user may have opened another drive or gone back while the worker was
                // reading; its figures must not land on a different drive's bar.
                if (self->_model.drive() != drive) return;
                self->_update_disk_space_display(usage);
                self->_model.set_drive_free(drive, usage ? std::optional<std::uint64_t>(usage->free) : std::nullopt);
            },
            Qt::QueuedConnection);
    });
}

void DiskPageView::open_drive(const QByteArray& drive) {
    const std::string text = drive.toStdString();
    if (window.sound_manager) window.sound_manager->play_click();
    // Work for the previous listing ends before the model switches to the new drive.
    _stop_list_work();
    // Empties the bar until the new reading arrives, so the last drive's fill is not taken for
    // this one's.
    disk_space_bar->setValue(0);
    // Without a ticket there is nothing to list in the background. The usage is read and the view
    // switches in either case.
    if (const auto ticket = _model.open_drive(text)) _start_listing(*ticket);
    _read_drive_usage(text);
    _animate_disk_view_switch(0, 1);
}

void DiskPageView::show_drives() {
    if (window.sound_manager) window.sound_manager->play_click();
    // The scan, the import and the list work are all stopped before close_drive(), so that none of
    // them goes on for a drive the page has left.
    if (window.disk_scanner && window.disk_scanner->is_running()) window.disk_scanner->stop();
    if (_model.importing()) _stop_import();
    _stop_list_work();
    _model.close_drive();
    // The cards come back at once with the scanned marks; their usage follows from a worker.
    _draw_drive_cards();
    // Follows the drawing from the model's present cards, so the view is filled while the
    // partitions are read again.
    _read_drive_cards();
    _animate_disk_view_switch(1, 0);
}
