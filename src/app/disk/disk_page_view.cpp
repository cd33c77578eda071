/*
 * Builds the page and passes control between its parts: clicks arrive as signals wired in
 * _connect_views, the slots or small lambdas act on the model, and the model's listener brings the
 * change bits back to the cards, the status line and the browser. The stack holds the cards at
 * index 0 and the browser at index 1; browser_shown and the fades started elsewhere count on that
 * order. Status text reaches the window's label just while the page is the one shown, so set_shown
 * writes it again on return.
 */
#include "app/disk/disk_page_view.h"

#include "app/disk/delete_progress_panel.h"
#include "app/disk/display_name.h"
#include "app/disk/drive_cards_view.h"
#include "app/disk/file_browser_view.h"
#include "app/shell/main_window.h"
#include "widgets/stack_fade.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QLabel>
#include <QModelIndex>
#include <QParallelAnimationGroup>
#include <QStackedWidget>
#include <QVBoxLayout>

DiskPageView::DiskPageView(MainWindow& window_, QWidget* parent) : QWidget(parent), window(window_) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 20);
    layout->setSpacing(15);

    _title = new QLabel(tr("◆ 磁盘分析 ◆"));
    _title->setFont(FONTS["title"]);
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(CYBERPUNK_COLORS["accent"]));
    layout->addWidget(_title);

    _stack = new QStackedWidget;
    layout->addWidget(_stack, 1);
    _cards = new DriveCardsView;
    _browser = new FileBrowserView(_model);
    _stack->addWidget(_cards);
    _stack->addWidget(_browser);
    _stack->setCurrentIndex(0);
    _connect_views();

    opener = quiva::default_file_opener();
    // Set once both views exist, since _on_model_changed uses `_cards` and `_browser` without a
    // null check.
    _model.set_listener([this](unsigned changes) { _on_model_changed(changes); });
    // Drawn by hand this first time, with no drives yet; the reading started next fills the cards
    // when its result arrives.
    _cards->draw(_model);
    _read_drive_cards();
    watch_mounts(quiva::default_mount_watch());
}

// Assigning an empty jthread to the watcher asks it to stop and joins it, so it is gone before the
// jobs are wound up.
DiskPageView::~DiskPageView() {
    // Workers post to this page: they end before it does.
    _mount_watcher = {};
    // Every job is asked to stop before the first wait, so they wind down side by side and not one
    // after another.
    jobs.stop_all();
    jobs.join_all();
    if (_disk_anim_group != nullptr) _disk_anim_group->stop();
    // The window may already point to another page, whose pointer must stay.
    if (window.disk_page_view == this) window.disk_page_view = nullptr;
}

void DiskPageView::_connect_views() {
    connect(_cards, &DriveCardsView::drive_clicked, this, &DiskPageView::open_drive);
    connect(_cards, &DriveCardsView::scan_file_card_clicked, this, &DiskPageView::_open_imported);
    connect(_cards, &DriveCardsView::open_scan_file_clicked, this, &DiskPageView::_choose_scan_file);

    connect(_browser, &FileBrowserView::back_clicked, this, &DiskPageView::show_drives);
    connect(_browser, &FileBrowserView::up_clicked, this, &DiskPageView::go_up);
    connect(_browser, &FileBrowserView::search_asked, this, &DiskPageView::search);
    connect(_browser, &FileBrowserView::scan_clicked, this, &DiskPageView::scan);
    connect(_browser, &FileBrowserView::stop_clicked, this, &DiskPageView::stop);
    connect(_browser, &FileBrowserView::row_activated, this, &DiskPageView::open_row);
    connect(_browser, &FileBrowserView::menu_asked, this, &DiskPageView::show_context_menu);
    connect(_browser, &FileBrowserView::size_mode_chosen, this, [this](SizeMode mode) { _model.set_size_mode(mode); });
    connect(_browser, &FileBrowserView::folder_asked, this,
            [this](const QByteArray& folder) { open_folder(folder.toStdString()); });
    connect(&_browser->delete_progress(), &DeleteProgressPanel::progress_text, this,
            [this](const QString& text) { _model.set_status(text.toStdString()); });
}

// A cell in any column leads to its row's path, kept in column 0. It travels as bytes, because a
// name that is not valid text would not survive a trip through QString. An invalid index gives an
// empty path.
std::string DiskPageView::row_path(const QModelIndex& index) {
    if (!index.isValid()) return {};
    return index.siblingAtColumn(0).data(Qt::UserRole).toByteArray().toStdString();
}

bool DiskPageView::row_is_directory(const QModelIndex& index) {
    return index.isValid() && index.siblingAtColumn(0).data(Qt::UserRole + 1).toBool();
}

QString DiskPageView::display_name(const std::string& bytes) { return display_name_of(bytes); }

bool DiskPageView::browser_shown() const { return _stack->currentIndex() == 1; }

void DiskPageView::_show_status() {
    // The status may contain raw file name bytes, so it goes through display_name like a list row.
    if (window.status_label != nullptr && _shown) window.status_label->setText(display_name(_model.status()));
}

void DiskPageView::set_shown(bool shown) {
    _shown = shown;
    // Leaving, the frame puts its own resting text back.
    if (shown && !_model.status().empty()) _show_status();
}

void DiskPageView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    // A text set in the constructor does not follow the language by itself; the model makes its
    // own resting text again.
    _title->setText(tr("◆ 磁盘分析 ◆"));
    _model.restate_status();
}

void DiskPageView::_on_model_changed(unsigned changes) {
    if (changes & DiskModel::kCards) _cards->draw(_model);
    if (changes & DiskModel::kStatus) _show_status();
    // The browser gets the whole mask, whatever was handled above, and picks out its own bits.
    _browser->model_changed(changes);
}

void DiskPageView::_animate_disk_view_switch(int from_index, int to_index) {
    fade_stack_page(_stack, from_index, to_index, 150, 180, this, _disk_anim_group);
}
