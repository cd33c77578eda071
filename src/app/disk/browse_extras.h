#pragma once

#include <QByteArray>
#include <QObject>

class DiskModel;
class FileListModel;
class LargestFilesPanel;
class QPushButton;
class QStackedWidget;
class QTreeView;
class QWidget;
class TreemapView;

// The browser's views beside the list and the donut: "最大的文件" in place
// of the list, and the treemap in place of the donut. The browser builds its
// widgets around these and tells it when the listing changes.
class BrowseExtras : public QObject {
    Q_OBJECT
public:
    // `list` shows `rows`, the rows of `model`'s listing.
    BrowseExtras(const DiskModel& model, QTreeView* list, const FileListModel& rows, QObject* parent);

    // The list's place: the list, or the largest files.
    QWidget* wrap_list(QWidget* list);
    // The chart's place: the donut with its legend, or the treemap.
    QWidget* wrap_chart(QWidget* donut);
    QPushButton* largest_button = nullptr;  // "◆ 最大的文件", checkable
    QPushButton* treemap_button = nullptr;  // "◆ 树图", checkable
    LargestFilesPanel* largest = nullptr;
    TreemapView* treemap = nullptr;

    // Sets the buttons' texts in the chosen language.
    void set_texts();
    // The listed folder changed (or its rows did).
    void listing_changed();
    // Whether "最大的文件" stands in place of the list.
    bool showing_largest() const;

signals:
    // A click in the largest files or the treemap asks for this folder.
    void folder_asked(const QByteArray& folder);

private:
    void show_largest(bool on);
    void show_treemap(bool on);
    void open_folder_of(const QByteArray& folder, const QByteArray& file);

    const DiskModel& _model;
    QTreeView* _list;
    const FileListModel& _rows;
    QStackedWidget* _list_stack = nullptr;
    QStackedWidget* _chart_stack = nullptr;
    QByteArray _select_after;  // a file to select once its folder is listed
};
