/*
 * Adds type-ahead to the file list: keys typed in quick succession build up a prefix in _typed,
 * and the model finds the row to select. With another kind of model the search is left to
 * QTreeView.
 */
#include "app/disk/file_list_view.h"

#include "app/disk/file_list_model.h"

#include <QApplication>
#include <QItemSelectionModel>

FileListView::FileListView(QWidget* parent) : QTreeView(parent) {}

void FileListView::keyboardSearch(const QString& search) {
    auto* list = qobject_cast<FileListModel*>(model());
    if (list == nullptr) {
        QTreeView::keyboardSearch(search);
        return;
    }
    if (search.isEmpty()) {
        _typed.clear();
        return;
    }
    // The timer is not valid before the first key, which therefore starts a new prefix.
    const bool continues = _since_key.isValid() && _since_key.elapsed() < QApplication::keyboardInputInterval();
    _since_key.restart();
    _typed = continues ? _typed + search : search;
    // The same letter again steps to the next name starting with it.
    const bool same_letter = _typed.size() > 1 && _typed.count(_typed.front()) == _typed.size();
    const QString prefix = same_letter ? QString(_typed.front()) : _typed;
    const int current = currentIndex().isValid() ? currentIndex().row() : 0;
    const bool step = !continues || same_letter;
    // Typing "a", then "b" looks for "ab" from the current row, which stays if it matches; "a",
    // "a" looks for "a" from the row after.
    const int row = list->find_name(prefix, currentIndex().isValid() && step ? current + 1 : current);
    if (row < 0) return;
    const QModelIndex found = list->index(row, 0);
    selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(found);
}
