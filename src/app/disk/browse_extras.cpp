/*
 * Adds two alternative views to the disk page: a largest-files panel in place of the list and a
 * treemap in place of the donut. Each has a checkable button whose toggle flips a two-page stack
 * and gives the view its folder, or null when it is switched off. listing_changed refreshes
 * whichever views are on after the model lists something else. wrap_list and wrap_chart must run
 * before the buttons are toggled, because they create the stacks and views the handlers use.
 */
#include "app/disk/browse_extras.h"

#include "app/disk/disk_model.h"
#include "app/disk/file_list_model.h"
#include "app/disk/largest_files_panel.h"
#include "app/disk/treemap_view.h"
#include "widgets/animated_button.h"

#include <QItemSelectionModel>
#include <QStackedWidget>
#include <QTreeView>

#include <algorithm>

namespace {

// The listed folder when it comes from the scan tree; null otherwise.
quiva::FileInfoPtr scanned_folder(const DiskModel& model) {
    if (model.source() != DiskModel::Source::tree) return nullptr;
    return model.listed_node();
}

}  // namespace

BrowseExtras::BrowseExtras(const DiskModel& model, QTreeView* list, const FileListModel& rows, QObject* parent)
    : QObject(parent), _model(model), _list(list), _rows(rows) {
    largest_button = new AnimatedButton(QString());
    largest_button->setCheckable(true);
    connect(largest_button, &QPushButton::toggled, this, &BrowseExtras::show_largest);
    treemap_button = new AnimatedButton(QString());
    treemap_button->setCheckable(true);
    connect(treemap_button, &QPushButton::toggled, this, &BrowseExtras::show_treemap);
    // Measures and labels both buttons, so it has to come after they exist.
    set_texts();
}

namespace {

// A fixed width that fits either text of a two-state button, so a switch cuts neither.
void fit_both(QPushButton* button, int least, const QString& one, const QString& other) {
    // `least` is a lower bound: hints of 110 and 150 with a least of 130 give 150. Measuring
    // leaves the second text on the button, so the caller sets the right one afterwards.
    int width = least;
    for (const QString& text : {one, other}) {
        button->setText(text);
        width = std::max(width, button->sizeHint().width());
    }
    button->setFixedWidth(width);
}

}  // namespace

void BrowseExtras::set_texts() {
    const bool largest_on = largest_button->isChecked();
    fit_both(largest_button, 130, tr("◆ 返回列表"), tr("◆ 最大的文件"));
    largest_button->setText(largest_on ? tr("◆ 返回列表") : tr("◆ 最大的文件"));
    const bool treemap_on = treemap_button->isChecked();
    fit_both(treemap_button, 100, tr("◆ 环形图"), tr("◆ 树图"));
    treemap_button->setText(treemap_on ? tr("◆ 环形图") : tr("◆ 树图"));
}

// Page 0 is the list and page 1 the panel; show_largest and showing_largest depend on this order.
QWidget* BrowseExtras::wrap_list(QWidget* list) {
    _list_stack = new QStackedWidget;
    _list_stack->addWidget(list);
    largest = new LargestFilesPanel;
    connect(largest, &LargestFilesPanel::open_folder, this, &BrowseExtras::open_folder_of);
    _list_stack->addWidget(largest);
    return _list_stack;
}

QWidget* BrowseExtras::wrap_chart(QWidget* donut) {
    _chart_stack = new QStackedWidget;
    _chart_stack->addWidget(donut);
    treemap = new TreemapView;
    connect(treemap, &TreemapView::folder_clicked, this, &BrowseExtras::folder_asked);
    _chart_stack->addWidget(treemap);
    return _chart_stack;
}

void BrowseExtras::show_largest(bool on) {
    largest_button->setText(on ? tr("◆ 返回列表") : tr("◆ 最大的文件"));
    _list_stack->setCurrentIndex(on ? 1 : 0);
    largest->show_for(on ? scanned_folder(_model) : nullptr);
}

void BrowseExtras::show_treemap(bool on) {
    treemap_button->setText(on ? tr("◆ 环形图") : tr("◆ 树图"));
    _chart_stack->setCurrentIndex(on ? 1 : 0);
    // Unlike the largest-files panel, the treemap is given the listed node without a check that it
    // comes from the scan tree.
    treemap->show_folder(on ? _model.listed_node() : nullptr);
}

void BrowseExtras::open_folder_of(const QByteArray& folder, const QByteArray& file) {
    // Unchecking fires toggled, so show_largest brings the list back before the folder is
    // requested. The file is remembered before the signal goes out, because a directly connected
    // receiver may list the folder, and reach listing_changed, during the emit.
    largest_button->setChecked(false);
    _select_after = file;
    emit folder_asked(folder);
}

bool BrowseExtras::showing_largest() const { return _list_stack->currentIndex() == 1; }

void BrowseExtras::listing_changed() {
    const DiskModel& model = _model;
    // Search rows keep the order they were found in: no header to click.
    const bool search = model.source() == DiskModel::Source::search;
    // Equality means the setting is wrong: sorting on during a search, or off outside one.
    // Otherwise the view is left alone.
    if (_list->isSortingEnabled() == search) _list->setSortingEnabled(!search);
    if (largest_button->isChecked()) largest->show_for(scanned_folder(model));
    if (treemap_button->isChecked())
        treemap->show_folder(model.source() == DiskModel::Source::search ? nullptr : model.listed_node());
    // The remembered file survives listings from other sources and waits for one from the scan
    // tree.
    if (_select_after.isEmpty() || model.source() != DiskModel::Source::tree) return;
    const std::string wanted = _select_after.toStdString();
    // Cleared before looking, so a file missing from this listing is forgotten rather than
    // selected in a later one.
    _select_after.clear();
    const FileListModel& list = _rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.path_at(row) != wanted) continue;
        const QModelIndex found = list.index(row, 0);
        // Selects the whole row and replaces any earlier selection, then scrolls it into view.
        _list->selectionModel()->setCurrentIndex(
            found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        _list->scrollTo(found);
        return;
    }
}
