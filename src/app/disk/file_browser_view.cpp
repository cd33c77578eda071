#include "app/disk/disk_page_view.h"

#include "app/shell/console.h"
#include "app/disk/browse_extras.h"
#include "app/disk/delete_progress_panel.h"
#include "app/disk/disk_fs_queries.h"
#include "app/disk/file_list_model.h"
#include "app/disk/file_list_view.h"
#include "app/disk/disk_texts.h"
#include "engines/scan/folder_walk.h"
#include "engines/scan/tree_edit.h"
#include "app/shell/main_window.h"
#include "engines/scan/format_size.h"
#include "engines/scan/path_rules.h"
#include "widgets/animated_button.h"
#include "widgets/pie_chart_widget.h"
#include "widgets/segmented_progress_bar.h"
#include "widgets/theme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// The given width, or the text's own width where the substituted font is wider
// than the one the widths were chosen for, so no label is cut off.
void set_width_at_least(QPushButton* button, int width) {
    button->setFixedWidth(std::max(width, button->sizeHint().width()));
}

}  // namespace

QWidget* DiskPageView::_create_files_toolbar() {
    const auto c = CYBERPUNK_COLORS;
    auto* toolbar = new QWidget;
    toolbar->setObjectName(QStringLiteral("diskToolbar"));
    toolbar->setStyleSheet(
        QStringLiteral("QWidget { background-color: %1; border-radius: 8px; }").arg(c["bg_secondary"]));
    auto* layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(15, 10, 15, 10);

    back_button = new AnimatedButton(QStringLiteral("◀ 返回磁盘"));
    back_button->setFixedSize(140, 40);
    connect(back_button, &QPushButton::clicked, this, &DiskPageView::show_drives);
    layout->addWidget(back_button);

    up_button = new AnimatedButton(QStringLiteral("▲ 上级目录"));
    up_button->setFixedSize(120, 40);
    connect(up_button, &QPushButton::clicked, this, &DiskPageView::go_up);
    layout->addWidget(up_button);

    path_label = new QLabel;
    path_label->setFont(FONTS["normal"]);
    path_label->setStyleSheet(QStringLiteral("color: %1; padding: 5px 10px;").arg(c["text_primary"]));
    // A deep path must not widen the window; the full text stays in the tooltip.
    path_label->setMinimumWidth(0);
    path_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(path_label, 1);
    layout->addWidget(_create_size_switch());

    disk_space_bar = new SegmentedProgressBar(20);
    layout->addWidget(disk_space_bar);
    return toolbar;
}

QWidget* DiskPageView::_create_chart_column() {
    const auto c = CYBERPUNK_COLORS;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(10);
    auto* title_row = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("◆ 文件占比"));
    title->setFont(FONTS["header"]);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(c["accent"]));
    title_row->addWidget(title);
    title_row->addStretch();
    title_row->addWidget(browse_extras->treemap_button);
    layout->addLayout(title_row);
    auto* donut = new QWidget;
    auto* donut_layout = new QVBoxLayout(donut);
    donut_layout->setContentsMargins(0, 0, 0, 0);
    pie_chart = new PieChartWidget;
    donut_layout->addWidget(pie_chart, 1);
    pie_legend = new QWidget;
    pie_legend_layout = new QVBoxLayout(pie_legend);
    pie_legend_layout->setSpacing(5);
    donut_layout->addWidget(pie_legend);
    layout->addWidget(browse_extras->wrap_chart(donut), 1);
    return column;
}

QWidget* DiskPageView::_create_files_view() {
    const auto c = CYBERPUNK_COLORS;
    files_view_widget = new QWidget;
    auto* layout = new QVBoxLayout(files_view_widget);
    layout->setSpacing(15);
    layout->addWidget(_create_files_toolbar());

    scan_progress = new QProgressBar;
    scan_progress->setMaximum(100);
    scan_progress->setValue(0);
    scan_progress->setTextVisible(true);
    scan_progress->setFixedHeight(25);
    scan_progress->setStyleSheet(
        QStringLiteral("QProgressBar { background-color: %1; border: 2px solid %2; border-radius: 12px; "
                       "text-align: center; color: #ffffff; font-weight: bold; font-size: 12px; }"
                       "QProgressBar::chunk { background-color: %2; border-radius: 10px; }")
            .arg(c["bg_secondary"], c["accent"]));
    scan_progress->hide();
    layout->addWidget(scan_progress);
    delete_progress = new DeleteProgressPanel;
    connect(delete_progress, &DeleteProgressPanel::progress_text, this,
            [this](const QString& text) { _model.set_status(text.toStdString()); });
    layout->addWidget(delete_progress);

    browse_extras = new BrowseExtras(*this);
    auto* search_row = new QHBoxLayout;
    search_input = new QLineEdit;
    search_input->setPlaceholderText(QStringLiteral("搜索文件或文件夹..."));
    search_input->setFont(FONTS["normal"]);
    search_input->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 2px solid %3; "
                       "border-radius: 8px; padding: 8px 12px; }"
                       "QLineEdit:focus { border-color: %4; }")
            .arg(c["bg_secondary"], c["text_primary"], c["border"], c["accent"]));
    connect(search_input, &QLineEdit::returnPressed, this, &DiskPageView::search);
    search_row->addWidget(search_input);
    search_button = new AnimatedButton(QStringLiteral("◆ 搜索"));
    set_width_at_least(search_button, 80);
    connect(search_button, &QPushButton::clicked, this, &DiskPageView::search);
    search_row->addWidget(search_button);
    search_row->addWidget(browse_extras->largest_button);
    layout->addLayout(search_row);

    auto* content = new QHBoxLayout;
    file_model = new FileListModel(_model, this);
    file_tree = new FileListView;
    file_tree->setModel(file_model);
    // Largest first until the user picks another column.
    file_tree->header()->setSortIndicator(1, Qt::DescendingOrder);
    file_tree->setSortingEnabled(true);
    // Equal rows let the view place 100,000 rows without asking each one its height.
    file_tree->setUniformRowHeights(true);
    file_tree->setColumnWidth(0, 280);
    file_tree->setColumnWidth(1, 90);
    file_tree->setColumnWidth(2, 220);
    file_tree->setColumnWidth(3, 140);
    file_tree->setColumnWidth(FileListModel::kItemsColumn, 80);
    file_tree->setFont(FONTS["normal"]);
    file_tree->setRootIsDecorated(false);
    file_tree->setStyleSheet(
        QStringLiteral("QTreeView { background-color: %1; border: 2px solid %2; border-radius: 8px; "
                       "color: %3; }"
                       "QTreeView::item { padding: 5px; border-bottom: 1px solid %2; }"
                       "QTreeView::item:selected { background-color: %4; color: %5; }"
                       "QTreeView::item:hover { background-color: %6; }"
                       "QHeaderView::section { background-color: %6; color: %5; padding: 8px; "
                       "border: none; border-bottom: 2px solid %5; }")
            .arg(c["bg_secondary"], c["border"], c["text_primary"], c["accent_light"], c["accent"],
                 c["bg_primary"]));
    connect(file_tree, &QTreeView::doubleClicked, this, &DiskPageView::open_row);
    file_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(file_tree, &QWidget::customContextMenuRequested, this, &DiskPageView::show_context_menu);
    content->addWidget(browse_extras->wrap_list(file_tree), 3);
    content->addWidget(_create_chart_column(), 1);
    layout->addLayout(content, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    scan_button = new AnimatedButton(QStringLiteral("◆ 扫描目录"));
    set_width_at_least(scan_button, 120);
    connect(scan_button, &QPushButton::clicked, this, &DiskPageView::scan);
    buttons->addWidget(scan_button);
    stop_button = new AnimatedButton(QStringLiteral("■ 停止"));
    set_width_at_least(stop_button, 80);
    connect(stop_button, &QPushButton::clicked, this, &DiskPageView::stop);
    buttons->addWidget(stop_button);
    buttons->addStretch();
    layout->addLayout(buttons);
    return files_view_widget;
}

void DiskPageView::open_folder(const std::string& path) {
    _stop_list_work();
    _start_listing(_model.open_folder(path));
}

void DiskPageView::_start_listing(const ListingTicket& ticket) {
    QTimer::singleShot(0, this, [this, ticket] {
        // The model drops the ticket when a newer listing, search or scan has taken the list.
        if (!_model.list_from_tree(ticket)) _list_from_disk(ticket);
    });
}

void DiskPageView::_stop_list_work() {
    _listing_stop.request_stop();
    if (_search_feed) {
        _search_stop.request_stop();
        _search_feed.reset();
    }
    if (_search_timer != nullptr) _search_timer->stop();
}

void DiskPageView::_list_from_disk(const ListingTicket& ticket) {
    DiskPageView* self = this;
    _listing_stop = jobs.start([self, ticket](std::stop_token stop) {
        const auto& rules = quiva::native_path_rules();
        auto entries = quiva::read_folder(*quiva::default_dir_listing(), ticket.folder, stop);
        if (stop.stop_requested()) return;
        quiva::FileInfoPtr node;
        if (entries) {
            auto prefix = std::make_shared<const std::string>(quiva::child_prefix(ticket.folder, rules));
            std::uint64_t total = 0;
            std::vector<quiva::FileInfoPtr> children;
            children.reserve(entries->size());
            for (auto& e : *entries) {
                total += e.size;
                auto child = quiva::make_file_info(prefix, std::move(e.name), e.size, e.is_directory);
                // Read from disk, a folder's own total is unknown.
                child->unlisted = e.is_directory;
                children.push_back(std::move(child));
            }
            node = quiva::make_file_info(quiva::directory_name(ticket.folder, rules), ticket.folder, total, true,
                                         std::move(children));
            quiva::sort_children_largest_first(*node);
        }
        // The page joins this thread before it goes, so it is alive while this posts.
        QMetaObject::invokeMethod(
            self, [self, node, ticket] { self->_model.apply_disk_listing(ticket, node); }, Qt::QueuedConnection);
    });
}

void DiskPageView::open_row(const QModelIndex& index) {
    if (!index.isValid() || !row_is_directory(index)) return;
    const std::string path = row_path(index);
    // A tree read from a file is browsed by itself: its folders are not on this disk.
    if (_model.viewing_import() || quiva::is_existing_directory(path)) open_folder(path);
}

void DiskPageView::go_up() {
    if (const auto parent = _model.parent_folder()) open_folder(*parent);
}

void DiskPageView::refresh() {
    if (!_model.folder()) return;
    open_folder(*_model.folder());
    _model.set_status(disk_texts::refreshed());
}
