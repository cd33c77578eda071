#include "app/disk/disk_page_view.h"

#include "app/shell/console.h"
#include "app/disk/disk_fs_queries.h"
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
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// The given width, or the text's own width where the substituted font is wider
// than the one the widths were chosen for, so no label is cut off.
void set_width_at_least(QPushButton* button, int width) {
    button->setFixedWidth(std::max(width, button->sizeHint().width()));
}

QString size_text(std::uint64_t bytes) { return QString::fromStdString(quiva::format_size(bytes)); }

// Children largest first; equal sizes keep the node's order.
std::vector<quiva::FileInfoPtr> by_size(const quiva::FileInfo& node) {
    std::vector<quiva::FileInfoPtr> children;
    children.reserve(node.children.size());
    for (const auto& child : node.children)
        if (child) children.push_back(child);
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a->size > b->size; });
    return children;
}

// The folder above `path`; a root is its own parent, a bare name has none.
std::string parent_directory(std::string path, char sep) {
    while (path.size() > 1 && path.back() == sep) path.pop_back();
    const auto cut = path.rfind(sep);
    if (cut == std::string::npos) return {};
    if (cut == 0) return std::string(1, sep);
    return path.substr(0, cut);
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
    connect(back_button, &QPushButton::clicked, this, &DiskPageView::_show_drives_view);
    layout->addWidget(back_button);

    up_button = new AnimatedButton(QStringLiteral("▲ 上级目录"));
    up_button->setFixedSize(120, 40);
    connect(up_button, &QPushButton::clicked, this, &DiskPageView::_navigate_up);
    layout->addWidget(up_button);

    path_label = new QLabel;
    path_label->setFont(FONTS["normal"]);
    path_label->setStyleSheet(QStringLiteral("color: %1; padding: 5px 10px;").arg(c["text_primary"]));
    // A deep path must not widen the window; the full text stays in the tooltip.
    path_label->setMinimumWidth(0);
    path_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(path_label, 1);

    disk_space_bar = new SegmentedProgressBar(20);
    layout->addWidget(disk_space_bar);
    return toolbar;
}

QWidget* DiskPageView::_create_chart_column() {
    const auto c = CYBERPUNK_COLORS;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("◆ 文件占比"));
    title->setFont(FONTS["header"]);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(c["accent"]));
    layout->addWidget(title);
    pie_chart = new PieChartWidget;
    layout->addWidget(pie_chart, 1);
    pie_legend = new QWidget;
    pie_legend_layout = new QVBoxLayout(pie_legend);
    pie_legend_layout->setSpacing(5);
    layout->addWidget(pie_legend);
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

    auto* search_row = new QHBoxLayout;
    search_input = new QLineEdit;
    search_input->setPlaceholderText(QStringLiteral("搜索文件或文件夹..."));
    search_input->setFont(FONTS["normal"]);
    search_input->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 2px solid %3; "
                       "border-radius: 8px; padding: 8px 12px; }"
                       "QLineEdit:focus { border-color: %4; }")
            .arg(c["bg_secondary"], c["text_primary"], c["border"], c["accent"]));
    connect(search_input, &QLineEdit::returnPressed, this, &DiskPageView::_search_files);
    search_row->addWidget(search_input);
    search_button = new AnimatedButton(QStringLiteral("◆ 搜索"));
    set_width_at_least(search_button, 80);
    connect(search_button, &QPushButton::clicked, this, &DiskPageView::_search_files);
    search_row->addWidget(search_button);
    layout->addLayout(search_row);

    auto* content = new QHBoxLayout;
    file_tree = new QTreeWidget;
    file_tree->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("占比"),
                                QStringLiteral("修改时间")});
    file_tree->setColumnWidth(0, 280);
    file_tree->setColumnWidth(1, 90);
    file_tree->setColumnWidth(2, 220);
    file_tree->setColumnWidth(3, 140);
    file_tree->setFont(FONTS["normal"]);
    file_tree->setRootIsDecorated(false);
    file_tree->setStyleSheet(
        QStringLiteral("QTreeWidget { background-color: %1; border: 2px solid %2; border-radius: 8px; "
                       "color: %3; }"
                       "QTreeWidget::item { padding: 5px; border-bottom: 1px solid %2; }"
                       "QTreeWidget::item:selected { background-color: %4; color: %5; }"
                       "QTreeWidget::item:hover { background-color: %6; }"
                       "QHeaderView::section { background-color: %6; color: %5; padding: 8px; "
                       "border: none; border-bottom: 2px solid %5; }")
            .arg(c["bg_secondary"], c["border"], c["text_primary"], c["accent_light"], c["accent"],
                 c["bg_primary"]));
    connect(file_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { _on_item_double_clicked(item); });
    file_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(file_tree, &QWidget::customContextMenuRequested, this, &DiskPageView::_show_context_menu);
    content->addWidget(file_tree, 3);
    content->addWidget(_create_chart_column(), 1);
    layout->addLayout(content, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    scan_button = new AnimatedButton(QStringLiteral("◆ 扫描目录"));
    set_width_at_least(scan_button, 120);
    connect(scan_button, &QPushButton::clicked, this, &DiskPageView::_scan_directory);
    buttons->addWidget(scan_button);
    stop_button = new AnimatedButton(QStringLiteral("■ 停止"));
    set_width_at_least(stop_button, 80);
    connect(stop_button, &QPushButton::clicked, this, &DiskPageView::_stop_scan);
    buttons->addWidget(stop_button);
    buttons->addStretch();
    layout->addLayout(buttons);
    return files_view_widget;
}

void DiskPageView::_load_directory(const std::string& path) {
    window.current_path = path;
    path_label->setText(display_name(path));
    path_label->setToolTip(display_name(path));
    file_tree->clear();
    _update_disk_space_display();
    _set_status(QStringLiteral("加载中..."));
    // Superseded listings are not cancelled: each one runs in turn.
    QTimer::singleShot(0, this, [this, path] { _do_load_directory(path); });
}

void DiskPageView::_do_load_directory(const std::string& path) {
    try {
        const quiva::FileInfoPtr node = _find_node_in_scan_result(window.scan_result, path);
        if (node && !node->children.empty()) {
            _list_children(*node);
            window.current_tree_node = node;
            QTimer::singleShot(50, this, [this, node] { _update_pie_chart_async(node); });
            _set_status(QStringLiteral("当前目录: %1 - %2").arg(display_name(node->name()), size_text(node->size)));
        } else {
            _set_status(QStringLiteral("该目录为空或无法访问"));
            _clear_pie_chart();
        }
    } catch (...) {
        _set_status(QStringLiteral("加载目录失败: %1").arg(failure_text(std::current_exception())));
    }
}

quiva::FileInfoPtr DiskPageView::_find_node_in_scan_result(const quiva::FileInfoPtr& root,
                                                           const std::string& path) const {
    return quiva::find_node(root, path);
}

void DiskPageView::_list_children(const quiva::FileInfo& node) {
    const auto children = by_size(node);
    std::uint64_t total = 0;
    for (const auto& child : children) total += child->size;
    if (total == 0) total = 1;
    for (const auto& child : children) _add_file_item(*child, total);
}

QTreeWidgetItem* DiskPageView::_add_file_item(const quiva::FileInfo& file_info, std::uint64_t total_size) {
    auto* item = new QTreeWidgetItem(file_tree);
    const std::string path = file_info.path();
    item->setText(0, (file_info.is_directory ? QStringLiteral("📁 ") : QStringLiteral("📄 ")) +
                         display_name(file_info.name()));
    item->setData(0, Qt::UserRole, QByteArray::fromStdString(path));
    item->setData(0, Qt::UserRole + 1, file_info.is_directory);
    item->setText(1, size_text(file_info.size));
    if (total_size > 0 && file_info.size > 0) {
        const double percent = double(file_info.size) / double(total_size) * 100;
        const int full = std::clamp(int(12 * percent / 100), 0, 12);
        const QString bar = QString(full, QChar(0x2588)) + QString(12 - full, QChar(0x2591));
        item->setText(2, QStringLiteral("%1 %2%").arg(bar, QString::number(percent, 'f', 1)));
        // The list's CJK font draws block glyphs full-width; the monospaced one keeps the bar in its column.
        item->setFont(2, FONTS["mono"]);
    }
    const auto stamp = quiva::modification_time(path);
    item->setText(3, stamp ? QDateTime::fromSecsSinceEpoch(*stamp).toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                           : QStringLiteral("--"));
    return item;
}

void DiskPageView::_display_scan_result(const quiva::FileInfoPtr& result) {
    file_tree->clear();
    window.scan_result = result;
    window.current_tree_node = result;
    if (!result) return;
    if (!result->children.empty()) _list_children(*result);
    _set_status(QStringLiteral("扫描完成: %1 - %2").arg(display_name(result->name()), size_text(result->size)));
    QTimer::singleShot(100, this, [this, result] { _update_pie_chart_async(result); });
}

void DiskPageView::_on_item_double_clicked(QTreeWidgetItem* item) {
    if (item == nullptr || !row_is_directory(item)) return;
    const std::string path = row_path(item);
    if (quiva::is_existing_directory(path)) _load_directory(path);
}

void DiskPageView::_navigate_up() {
    if (!window.current_path) return;
    const std::string parent = parent_directory(*window.current_path, quiva::native_path_rules().separator);
    if (!parent.empty() && parent != *window.current_path) _load_directory(parent);
}

void DiskPageView::_refresh_disk_view() {
    if (!window.current_path) return;
    _load_directory(*window.current_path);
    _set_status(QStringLiteral("目录已刷新"));
}
