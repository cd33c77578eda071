#pragma once

#include <QByteArray>
#include <QObject>

class DiskPageView;
class LargestFilesPanel;
class QPushButton;
class QStackedWidget;
class QWidget;
class TreemapView;

// The browser's views beside the list and the donut: "最大的文件" in place
// of the list, and the treemap in place of the donut. The page builds its
// widgets around these and tells it when the listing changes.
class BrowseExtras : public QObject {
    Q_OBJECT
public:
    explicit BrowseExtras(DiskPageView& page);

    // The list's place: the list, or the largest files.
    QWidget* wrap_list(QWidget* list);
    // The chart's place: the donut with its legend, or the treemap.
    QWidget* wrap_chart(QWidget* donut);
    QPushButton* largest_button = nullptr;  // "◆ 最大的文件", checkable
    QPushButton* treemap_button = nullptr;  // "◆ 树图", checkable
    LargestFilesPanel* largest = nullptr;
    TreemapView* treemap = nullptr;

    // The listed folder changed (or its rows did).
    void listing_changed();

private:
    void show_largest(bool on);
    void show_treemap(bool on);
    void open_folder_of(const QByteArray& folder, const QByteArray& file);

    DiskPageView& _page;
    QStackedWidget* _list_stack = nullptr;
    QStackedWidget* _chart_stack = nullptr;
    QByteArray _select_after;  // a file to select once its folder is listed
};
