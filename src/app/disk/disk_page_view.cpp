#include "app/disk/disk_page_view.h"

#include "app/disk/disk_scanner_qt.h"
#include "app/disk/display_name.h"
#include "app/shell/main_window.h"
#include "widgets/stack_fade.h"
#include "widgets/theme.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QModelIndex>
#include <QVBoxLayout>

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
    _load_drive_cards();
    disk_stack->addWidget(_create_files_view());
    disk_stack->setCurrentIndex(0);
    window.current_drive.reset();
    window.current_path.reset();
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

void DiskPageView::_set_status(const QString& text) {
    if (window.status_label != nullptr) window.status_label->setText(text);
}

void DiskPageView::_animate_disk_view_switch(int from_index, int to_index) {
    fade_stack_page(disk_stack, from_index, to_index, 150, 180, this, _disk_anim_group);
}
