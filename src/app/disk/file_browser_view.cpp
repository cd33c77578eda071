/*
 * Draws the browsing page from a DiskModel it holds by const reference, and passes clicks on as
 * signals. The constructor builds the parts in a fixed order, because BrowseExtras needs the list
 * and its model, and the chart column needs BrowseExtras. After that model_changed() is the way
 * in: its bits decide whether the list reloads, takes new rows or refreshes its sizes, and which
 * bars are updated. Chart drawing mostly goes through a 50 ms single-shot timer, so that the list
 * appears first and quick changes end in one drawing. A language change sets the texts again and
 * widens what has become too narrow.
 */
#include "app/disk/file_browser_view.h"

#include "app/disk/browse_extras.h"
#include "app/disk/delete_progress_panel.h"
#include "app/disk/disk_texts.h"
#include "app/disk/display_name.h"
#include "app/disk/file_list_model.h"
#include "app/disk/file_list_view.h"
#include "app/disk/share_chart_view.h"
#include "app/disk/size_switch.h"
#include "app/shell/console.h"
#include "widgets/animated_button.h"
#include "widgets/segmented_progress_bar.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// The given width, or the text's own width where the substituted font is wider
// than the one the widths were chosen for, so no label is cut off.
void set_width_at_least(QPushButton* button, int width) {
    // The hint follows the button's current text, so callers set the text first. With a width of
    // 80, a hint of 96 gives 96 and a hint of 60 gives 80.
    button->setFixedWidth(std::max(width, button->sizeHint().width()));
}

// Room a cell or header needs beside its text: the item's padding (5 px a
// side), the style's text margins, and the header's sort arrow.
constexpr int kCellRoom = 34;

}  // namespace

// The model is kept by reference and read in later calls, the chart timer's included, so it has to
// outlive this view.
FileBrowserView::FileBrowserView(const DiskModel& model, QWidget* parent) : QWidget(parent), _model(model) {
    const auto c = CYBERPUNK_COLORS;
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(15);
    layout->addWidget(_create_toolbar());

    _scan_progress = new QProgressBar;
    _scan_progress->setMaximum(100);
    _scan_progress->setValue(0);
    _scan_progress->setTextVisible(true);
    _scan_progress->setFixedHeight(25);
    _scan_progress->setStyleSheet(
        QStringLiteral("QProgressBar { background-color: %1; border: 2px solid %2; border-radius: 12px; "
                       "text-align: center; color: #ffffff; font-weight: bold; font-size: 12px; }"
                       "QProgressBar::chunk { background-color: %2; border-radius: 10px; }")
            .arg(c["bg_secondary"], c["accent"]));
    // Hidden until model_changed() gets a kScan change while a scan or an import is running.
    _scan_progress->hide();
    layout->addWidget(_scan_progress);
    _delete_progress = new DeleteProgressPanel;
    layout->addWidget(_delete_progress);

    // Creates both _list and _list_model, which the next line hands to BrowseExtras.
    QWidget* list = _create_list();
    // Has to exist before the search row and the chart column are built, as both place buttons
    // that it owns and both panes are wrapped by it.
    _extras = new BrowseExtras(_model, _list, *_list_model, this);
    connect(_extras, &BrowseExtras::folder_asked, this, &FileBrowserView::folder_asked);
    auto* search_row = new QHBoxLayout;
    _search_input = new QLineEdit;
    _search_input->setFont(FONTS["normal"]);
    _search_input->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 2px solid %3; "
                       "border-radius: 8px; padding: 8px 12px; }"
                       "QLineEdit:focus { border-color: %4; }")
            .arg(c["bg_secondary"], c["text_primary"], c["border"], c["accent"]));
    connect(_search_input, &QLineEdit::returnPressed, this, &FileBrowserView::search_asked);
    search_row->addWidget(_search_input);
    _search_button = new AnimatedButton(QString());
    connect(_search_button, &QPushButton::clicked, this, &FileBrowserView::search_asked);
    search_row->addWidget(_search_button);
    search_row->addWidget(_extras->largest_button);
    layout->addLayout(search_row);

    auto* content = new QHBoxLayout;
    // The stretch factors 3 and 1 give the list three quarters of the spare width and the chart
    // one quarter.
    content->addWidget(_extras->wrap_list(list), 3);
    content->addWidget(_create_chart_column(), 1);
    layout->addLayout(content, 1);
    layout->addLayout(_create_scan_buttons());

    _chart_timer = new QTimer(this);
    // Single-shot, and starting it again while it runs restarts the wait: changes at 0 and 30 ms
    // lead to one drawing at about 80 ms.
    _chart_timer->setSingleShot(true);
    connect(_chart_timer, &QTimer::timeout, this, &FileBrowserView::_draw_chart);
    // Runs once everything exists, because it writes to widgets from the toolbar, the search row,
    // the chart column and the button row.
    _set_texts();
}

void FileBrowserView::_set_texts() {
    _search_input->setPlaceholderText(tr("搜索文件或文件夹..."));
    _search_button->setText(tr("◆ 搜索"));
    set_width_at_least(_search_button, 80);
    _back_button->setText(tr("◀ 返回磁盘"));
    set_width_at_least(_back_button, 140);
    _up_button->setText(tr("▲ 上级目录"));
    set_width_at_least(_up_button, 120);
    _chart_title->setText(tr("◆ 文件占比"));
    _scan_button->setText(tr("◆ 扫描目录"));
    set_width_at_least(_scan_button, 120);
    _stop_button->setText(tr("■ 停止"));
    set_width_at_least(_stop_button, 80);
    _show_scan_tooltip();
}

void FileBrowserView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    _set_texts();
    _extras->set_texts();
    _list_model->retranslate();
    // Comes after the headings are translated. Only the size column is adjusted, so widths the
    // user dragged elsewhere are kept.
    _widen_size_column();
}

void FileBrowserView::_show_scan_tooltip() {
    // A tree read from a file is of no drive here: a click on "◆ 扫描目录" is
    // answered with the reason (the button has no disabled look).
    const bool imported = _model.viewing_import() || _model.importing();
    // An empty string removes the tooltip once a drive's own tree is shown again.
    _scan_button->setToolTip(imported ? QString::fromStdString(disk_texts::import_not_scannable()) : QString());
}

QWidget* FileBrowserView::_create_toolbar() {
    const auto c = CYBERPUNK_COLORS;
    auto* toolbar = new QWidget;
    toolbar->setObjectName(QStringLiteral("diskToolbar"));
    toolbar->setStyleSheet(
        QStringLiteral("QWidget { background-color: %1; border-radius: 8px; }").arg(c["bg_secondary"]));
    auto* layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(15, 10, 15, 10);

    _back_button = new AnimatedButton(QString());
    _back_button->setFixedHeight(40);
    connect(_back_button, &QPushButton::clicked, this, &FileBrowserView::back_clicked);
    layout->addWidget(_back_button);

    _up_button = new AnimatedButton(QString());
    _up_button->setFixedHeight(40);
    connect(_up_button, &QPushButton::clicked, this, &FileBrowserView::up_clicked);
    layout->addWidget(_up_button);

    _path_label = new QLabel;
    _path_label->setFont(FONTS["normal"]);
    _path_label->setStyleSheet(QStringLiteral("color: %1; padding: 5px 10px;").arg(c["text_primary"]));
    // A deep path must not widen the window; the full text stays in the tooltip.
    _path_label->setMinimumWidth(0);
    // Ignored makes the layout disregard the text's width, and the stretch of 1 below gives the
    // label whatever the buttons and the bar leave over.
    _path_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(_path_label, 1);
    _size_switch = new SizeSwitch;
    connect(_size_switch, &SizeSwitch::mode_chosen, this, &FileBrowserView::size_mode_chosen);
    layout->addWidget(_size_switch);

    _space_bar = new SegmentedProgressBar(20);
    layout->addWidget(_space_bar);
    return toolbar;
}

QWidget* FileBrowserView::_create_list() {
    const auto c = CYBERPUNK_COLORS;
    _list_model = new FileListModel(_model, this);
    _list = new FileListView;
    _list->setModel(_list_model);
    // Largest first until the user picks another column.
    _list->header()->setSortIndicator(1, Qt::DescendingOrder);
    // Enabling sorting sorts at once by the header's current indicator, so the indicator is set
    // first; otherwise the first sort would use the header's default.
    _list->setSortingEnabled(true);
    // Equal rows let the view place 100,000 rows without asking each one its height.
    _list->setUniformRowHeights(true);
    _list->setFont(FONTS["normal"]);
    // Needs the model set, so that the columns exist, and the font set, since the widths are
    // measured in it.
    _set_column_widths(false);
    _list->setRootIsDecorated(false);
    _list->setStyleSheet(
        QStringLiteral("QTreeView { background-color: %1; border: 2px solid %2; border-radius: 8px; "
                       "color: %3; }"
                       "QTreeView::item { padding: 5px; border-bottom: 1px solid %2; }"
                       "QTreeView::item:selected { background-color: %4; color: %5; }"
                       "QTreeView::item:hover { background-color: %6; }"
                       "QHeaderView::section { background-color: %6; color: %5; padding: 8px; "
                       "border: none; border-bottom: 2px solid %5; }")
            .arg(c["bg_secondary"], c["border"], c["text_primary"], c["accent_light"], c["accent"],
                 c["bg_primary"]));
    connect(_list, &QTreeView::doubleClicked, this, &FileBrowserView::row_activated);
    // With this policy a right click emits customContextMenuRequested instead of opening a menu of
    // the list's own.
    _list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(_list, &QWidget::customContextMenuRequested, this, &FileBrowserView::menu_asked);
    return _list;
}

QWidget* FileBrowserView::_create_chart_column() {
    const auto c = CYBERPUNK_COLORS;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(10);
    auto* title_row = new QHBoxLayout;
    _chart_title = new QLabel;
    _chart_title->setFont(FONTS["header"]);
    _chart_title->setStyleSheet(QStringLiteral("color: %1;").arg(c["accent"]));
    title_row->addWidget(_chart_title);
    title_row->addStretch();
    title_row->addWidget(_extras->treemap_button);
    layout->addLayout(title_row);
    _chart = new ShareChartView;
    layout->addWidget(_extras->wrap_chart(_chart), 1);
    return column;
}

QHBoxLayout* FileBrowserView::_create_scan_buttons() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    _scan_button = new AnimatedButton(QString());
    connect(_scan_button, &QPushButton::clicked, this, &FileBrowserView::scan_clicked);
    buttons->addWidget(_scan_button);
    _stop_button = new AnimatedButton(QString());
    connect(_stop_button, &QPushButton::clicked, this, &FileBrowserView::stop_clicked);
    buttons->addWidget(_stop_button);
    buttons->addStretch();
    return buttons;
}

int FileBrowserView::_size_column_width() const {
    // Sizes are never cut: the column is at least as wide as the widest text
    // it can hold in the list's font, its headings included.
    const QFontMetrics metrics(_list->font());
    int size_text = 0;
    // The headings are looked up through FileListModel::tr, in that class's translation context,
    // so they are measured in the language now in use.
    for (const QString& widest : {QStringLiteral("1023.99 KB"), QStringLiteral("1023.99 MB"), QStringLiteral("1023.99 GB"),
                                  QStringLiteral("1023.99 TB"), FileListModel::tr("大小"), FileListModel::tr("占用空间")})
        size_text = std::max(size_text, metrics.horizontalAdvance(widest));
    // A widest text of 70 px gives 104; one of 50 px would give 84, so the floor of 90 applies.
    return std::max(90, size_text + kCellRoom);
}

void FileBrowserView::_widen_size_column() {
    const int width = _size_column_width();
    // Only ever widens: a column the user has dragged wider than needed stays as it is.
    if (_list->columnWidth(1) < width) _list->setColumnWidth(1, width);
}

void FileBrowserView::_set_column_widths(bool search) {
    // Times are never cut either.
    const QFontMetrics metrics(_list->font());
    const int time_text = metrics.horizontalAdvance(QStringLiteral("2026-12-31 23:59"));
    const int size_width = _size_column_width();
    // A time text of 120 px gives 154, while one of 100 px would give 134 and is raised to 140.
    const int time_width = std::max(140, time_text + kCellRoom);
    // Search rows have a narrow type column and a wide folder column.
    const std::vector<int> widths = search ? std::vector<int>{280, size_width, 90, 270, time_width}
                                           : std::vector<int>{280, size_width, 220, time_width, 80};
    // The index is the column number, so the order in the vectors must match the list model's
    // columns. The time column is the fourth in a listing and the fifth in a search.
    for (std::size_t i = 0; i < widths.size(); ++i) _list->setColumnWidth(int(i), widths[i]);
}

void FileBrowserView::model_changed(unsigned changes) {
    // Several bits may be set in one call, so the groups are tested separately. The list's own
    // three are a chain: a full reload already covers appended rows and changed sizes.
    if (changes & DiskModel::kPath) {
        // Without an open folder the label and its tooltip become empty.
        const QString path = _model.folder() ? display_name_of(*_model.folder()) : QString();
        _path_label->setText(path);
        _path_label->setToolTip(path);
    }
    if (changes & DiskModel::kListing) {
        // Read before reload(), which can switch the list between listing and search rows. The
        // widths are reset only on such a switch, so dragged columns survive a move from folder to
        // folder.
        const bool was_search = _list_model->is_search();
        _list_model->reload();
        if (was_search != _list_model->is_search()) _set_column_widths(_list_model->is_search());
        _size_switch->show_mode(_model.size_mode());
        if (_model.source() != DiskModel::Source::search) {
            // Drawn once the list shows; a newer listing replaces a pending update.
            _chart_timer->stop();
            // With no scanned node, or one without children, there are no shares to draw. The
            // pending update was stopped above, so it cannot bring an old chart back after the
            // clear.
            if (_model.listed_node() && !_model.listed_node()->children.empty()) {
                _chart_timer->start(50);
            } else {
                _chart->clear();
            }
        }
        _extras->listing_changed();
    } else if (changes & DiskModel::kSearch) {
        // Adds the newly found rows to those already shown, without the reset of a full reload.
        _list_model->take_appended();
    } else if (changes & DiskModel::kSizes) {
        _list_model->sizes_changed();
        // The same conditions as for a listing, but the chart on screen stays until the timer
        // draws the new one. Search results leave the chart alone.
        if (_model.source() != DiskModel::Source::search && _model.listed_node() &&
            !_model.listed_node()->children.empty())
            _chart_timer->start(50);
    }
    if (changes & DiskModel::kScan) {
        // Scans and imports share this one bar, and it goes back to 0 when neither runs, so the
        // next run does not open on an old value.
        const bool running = _model.scanning() || _model.importing();
        _scan_progress->setVisible(running);
        _scan_progress->setValue(running ? _model.scan_percent() : 0);
    }
    if (changes & DiskModel::kDrive) {
        // A tree read from a file is of no drive here: no free space.
        _space_bar->setVisible(!(_model.viewing_import() || _model.importing()));
        _show_scan_tooltip();
    }
    // Draws directly only if no other drawing is due: a new listing has just dealt with the chart,
    // and a waiting timer will read the new free space when it fires.
    if ((changes & DiskModel::kDrive) && !(changes & DiskModel::kListing) && !_chart_timer->isActive() &&
        _model.listed_node() && !_model.listed_node()->children.empty() &&
        _model.source() != DiskModel::Source::search)
        _draw_chart();  // the free space arrived after the chart was drawn
}

void FileBrowserView::_draw_chart() {
    try {
        // Fetched at drawing time, so a delayed update shows the model as it is now, not as it was
        // when the timer started. The copy is local, which lets its largest entries be moved into
        // the chart.
        DiskModel::ChartInput input = _model.chart_input();
        _chart->show_shares(std::move(input.largest), _model.drive_free(), input.others);
    } catch (...) {
        // Nothing may escape from here, since this runs as a timer's slot and Qt does not support
        // exceptions passing through its event loop. The failure goes to the console.
        console_line(QStringLiteral("更新饼图失败: %1").arg(failure_text(std::current_exception())));
    }
}

void FileBrowserView::show_drive_usage(std::optional<quiva::DiskUsage> usage) {
    if (!usage) {
        _space_bar->setValue(0);
        return;
    }
    // Whole percents decide the colour: 70.9 becomes 70 and keeps the accent, 71 to 90 are orange,
    // and 91 and above are red.
    const int percent = int(usage->percent);
    QString color = CYBERPUNK_COLORS["accent"];
    if (percent > 90) color = QStringLiteral("#ff3333");
    else if (percent > 70) color = QStringLiteral("#ffaa00");
    _space_bar->setColor(color);
    _space_bar->setValue(percent);
}

QString FileBrowserView::search_text() const { return _search_input->text(); }

void FileBrowserView::set_search_text(const QString& text) { _search_input->setText(text); }

// Gives an invalid index where no row lies under the point, such as below the last one.
QModelIndex FileBrowserView::row_at(const QPoint& position) const { return _list->indexAt(position); }

QPoint FileBrowserView::screen_point(const QPoint& position) const {
    // Mapped from the viewport and not from the list, whose origin lies above the header; a menu
    // placed from the list's origin would open too high.
    return _list->viewport()->mapToGlobal(position);
}

QString FileBrowserView::path_text() const { return _path_label->text(); }

// Asks whether the bar would show if this view did, so the answer holds while another page is in
// front. isVisible() would be false then.
bool FileBrowserView::space_bar_shown() const { return _space_bar->isVisibleTo(this); }

bool FileBrowserView::scan_progress_shown() const { return _scan_progress->isVisibleTo(this); }

int FileBrowserView::scan_progress_value() const { return _scan_progress->value(); }

SizeMode FileBrowserView::size_mode_shown() const { return _size_switch->shown_mode(); }
