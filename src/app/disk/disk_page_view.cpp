#include "app/disk/disk_page_view.h"

#include "app/disk/browse_extras.h"
#include "app/disk/disk_scanner_qt.h"
#include "app/disk/file_list_model.h"
#include "app/disk/disk_texts.h"
#include "app/disk/display_name.h"
#include "app/shell/main_window.h"
#include "widgets/stack_fade.h"
#include "widgets/animated_button.h"
#include "widgets/pie_chart_widget.h"
#include "widgets/segmented_progress_bar.h"
#include "widgets/theme.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QModelIndex>
#include <QProgressBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <vector>

DiskPageView::DiskPageView(MainWindow& window_, QWidget* parent) : QWidget(parent), window(window_) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 20);
    layout->setSpacing(15);

    auto* title = new QLabel(QStringLiteral("◆ 磁盘分析 ◆"));
    title->setFont(FONTS["title"]);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(CYBERPUNK_COLORS["accent"]));
    layout->addWidget(title);

    disk_stack = new QStackedWidget;
    layout->addWidget(disk_stack, 1);

    disk_stack->addWidget(_create_drives_view());
    disk_stack->addWidget(_create_files_view());
    disk_stack->setCurrentIndex(0);

    opener = quiva::default_file_opener();
    _chart_timer = new QTimer(this);
    _chart_timer->setSingleShot(true);
    connect(_chart_timer, &QTimer::timeout, this, &DiskPageView::_draw_chart);
    _model.set_listener([this](unsigned changes) { _on_model_changed(changes); });
    _draw_drive_cards();
    _read_drive_cards();
}

DiskPageView::~DiskPageView() {
    // Workers post to this page: they end before it does.
    jobs.stop_all();
    jobs.join_all();
    if (_disk_anim_group != nullptr) _disk_anim_group->stop();
    window.drive_widgets.clear();
    if (window.disk_page_view == this) window.disk_page_view = nullptr;
}

std::string DiskPageView::row_path(const QModelIndex& index) {
    if (!index.isValid()) return {};
    return index.siblingAtColumn(0).data(Qt::UserRole).toByteArray().toStdString();
}

bool DiskPageView::row_is_directory(const QModelIndex& index) {
    return index.isValid() && index.siblingAtColumn(0).data(Qt::UserRole + 1).toBool();
}

QString DiskPageView::display_name(const std::string& bytes) { return display_name_of(bytes); }

void DiskPageView::_show_status() {
    if (window.status_label != nullptr && _shown) window.status_label->setText(display_name(_model.status()));
}

void DiskPageView::set_shown(bool shown) {
    _shown = shown;
    if (window.status_label == nullptr) return;
    if (shown && !_model.status().empty())
        _show_status();
    else if (!shown)
        window.status_label->setText(QStringLiteral("就绪"));
}

void DiskPageView::_on_model_changed(unsigned changes) {
    if (changes & DiskModel::kCards) _draw_drive_cards();
    if (changes & DiskModel::kStatus) _show_status();
    if (changes & DiskModel::kPath) {
        const QString path = _model.folder() ? display_name(*_model.folder()) : QString();
        path_label->setText(path);
        path_label->setToolTip(path);
    }
    if (changes & DiskModel::kListing) {
        const bool was_search = file_model->is_search();
        file_model->reload();
        if (was_search != file_model->is_search()) {
            // Search rows have a narrow type column and a wide folder column.
            const std::vector<int> widths = file_model->is_search() ? std::vector<int>{280, 90, 90, 270, 140}
                                                                    : std::vector<int>{280, 90, 220, 140, 80};
            for (std::size_t i = 0; i < widths.size(); ++i) file_tree->setColumnWidth(int(i), widths[i]);
        }
        if (_model.source() != DiskModel::Source::search) {
            // Drawn once the list shows; a newer listing replaces a pending update.
            _chart_timer->stop();
            if (_model.listed_node() && !_model.listed_node()->children.empty())
                _chart_timer->start(50);
            else
                _clear_pie_chart();
        }
        browse_extras->listing_changed();
    } else if (changes & DiskModel::kSearch) {
        file_model->take_appended();
    } else if (changes & DiskModel::kSizes) {
        file_model->sizes_changed();
        if (_model.source() != DiskModel::Source::search && _model.listed_node() &&
            !_model.listed_node()->children.empty())
            _chart_timer->start(50);
    }
    if (changes & DiskModel::kScan) {
        const bool running = _model.scanning() || _model.importing();
        scan_progress->setVisible(running);
        scan_progress->setValue(running ? _model.scan_percent() : 0);
    }
    if (changes & DiskModel::kDrive) {
        // A tree read from a file is of no drive here: no free space, and a click
        // on "◆ 扫描目录" is answered with the reason (the button has no disabled look).
        const bool imported = _model.viewing_import() || _model.importing();
        disk_space_bar->setVisible(!imported);
        scan_button->setToolTip(imported ? QString::fromStdString(disk_texts::import_not_scannable()) : QString());
    }
    if ((changes & DiskModel::kDrive) && !(changes & DiskModel::kListing) && !_chart_timer->isActive() &&
        _model.listed_node() && !_model.listed_node()->children.empty() &&
        _model.source() != DiskModel::Source::search)
        _draw_chart();  // the free space arrived after the chart was drawn
}

void DiskPageView::_animate_disk_view_switch(int from_index, int to_index) {
    fade_stack_page(disk_stack, from_index, to_index, 150, 180, this, _disk_anim_group);
}
