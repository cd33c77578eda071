#pragma once

#include "app/disk/disk_model.h"
#include "platform/system_stats.h"

#include <QByteArray>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <optional>

class AnimatedButton;
class BrowseExtras;
class DeleteProgressPanel;
class FileListModel;
class FileListView;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;
class SegmentedProgressBar;
class ShareChartView;
class SizeSwitch;

// The disk page's second view: the toolbar (back, up, the folder's path, the
// size switch, the drive's fill bar), the scan's and the delete's progress,
// the search row, the list beside the share chart (or the largest files and
// the treemap in their place) and the scan and stop buttons. It draws what
// the model holds and forwards the user's clicks; it changes no state.
class FileBrowserView : public QWidget {
    Q_OBJECT
public:
    explicit FileBrowserView(const DiskModel& model, QWidget* parent = nullptr);

    // Redraws what the model reports as changed (DiskModel::Change bits).
    void model_changed(unsigned changes);
    // The drive's usage on the fill bar; none empties it.
    void show_drive_usage(std::optional<quiva::DiskUsage> usage);

    // The search box; setting it is what typing does.
    QString search_text() const;
    void set_search_text(const QString& text);
    // The list's row under `position` (in its viewport), and that point on the screen.
    QModelIndex row_at(const QPoint& position) const;
    QPoint screen_point(const QPoint& position) const;
    // The running delete's progress and its stop.
    DeleteProgressPanel& delete_progress() const { return *_delete_progress; }

    // What is drawn.
    QString path_text() const;
    const FileListModel& list_model() const { return *_list_model; }
    // The list itself, for clicks on its rows and headers.
    FileListView* list() const { return _list; }
    const SegmentedProgressBar& space_bar() const { return *_space_bar; }
    bool space_bar_shown() const;
    bool scan_progress_shown() const;
    int scan_progress_value() const;
    const ShareChartView& chart() const { return *_chart; }
    BrowseExtras& extras() const { return *_extras; }
    SizeMode size_mode_shown() const;

signals:
    void back_clicked();
    void up_clicked();
    // Enter in the search box or "◆ 搜索".
    void search_asked();
    void scan_clicked();
    void stop_clicked();
    void size_mode_chosen(SizeMode mode);
    void row_activated(const QModelIndex& index);
    // A right click on the list, in its viewport's coordinates.
    void menu_asked(const QPoint& position);
    // A folder picked in the largest files or the treemap.
    void folder_asked(const QByteArray& folder);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _set_texts();
    void _show_scan_tooltip();
    QWidget* _create_toolbar();
    QWidget* _create_list();
    QWidget* _create_chart_column();
    QHBoxLayout* _create_scan_buttons();
    // Widths that show every size and time whole, for listing or search rows.
    void _set_column_widths(bool search);
    int _size_column_width() const;
    // Widens the size column to its heading in another language; a wider one stays.
    void _widen_size_column();
    void _draw_chart();

    const DiskModel& _model;
    QLabel* _path_label = nullptr;
    SizeSwitch* _size_switch = nullptr;
    SegmentedProgressBar* _space_bar = nullptr;
    QProgressBar* _scan_progress = nullptr;
    DeleteProgressPanel* _delete_progress = nullptr;
    QLineEdit* _search_input = nullptr;
    FileListModel* _list_model = nullptr;
    FileListView* _list = nullptr;
    ShareChartView* _chart = nullptr;
    BrowseExtras* _extras = nullptr;
    AnimatedButton* _back_button = nullptr;
    AnimatedButton* _up_button = nullptr;
    AnimatedButton* _search_button = nullptr;
    QLabel* _chart_title = nullptr;
    AnimatedButton* _scan_button = nullptr;
    AnimatedButton* _stop_button = nullptr;
    // One pending chart update: a new listing replaces it.
    QTimer* _chart_timer = nullptr;
};
