#pragma once

#include "app/disk/background_jobs.h"
#include "app/disk/disk_model.h"
#include "platform/file_opener.h"
#include "platform/system_stats.h"
#include "engines/scan/file_info.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

class AnimatedButton;
class BrowseExtras;
class DeleteProgressPanel;
class FileListModel;
struct FolderCount;
class MainWindow;
class QModelIndex;
class QTimer;
class QTreeView;
struct SearchFeed;
class PieChartWidget;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QParallelAnimationGroup;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SegmentedProgressBar;

// The disk analysis page: the drive cards (view 0) and the file browser with
// scan control, search and the share chart (view 1). Its state is the
// DiskModel; the widgets draw it and the slots forward clicks to it and
// start the workers whose results it routes. The methods live by part:
// drive_selection_view.cpp (cards, drive usage), file_browser_view.cpp
// (toolbar, list, listings), disk_scan_control.cpp, disk_search.cpp,
// disk_file_actions.cpp (menu, open, delete) and disk_share_chart.cpp.
class DiskPageView : public QWidget {
    Q_OBJECT
public:
    explicit DiskPageView(MainWindow& window, QWidget* parent = nullptr);
    ~DiskPageView() override;

    // A list row's exact path bytes (whatever the name's encoding) and its
    // directory flag, as the model gives them in column 0 under UserRole and UserRole + 1.
    static std::string row_path(const QModelIndex& index);
    static bool row_is_directory(const QModelIndex& index);
    // A file or folder name as the list and the status line show it: invalid
    // UTF-8 as replacement characters, control characters as visible symbols.
    static QString display_name(const std::string& bytes);

    MainWindow& window;
    // Whether the page is the one shown: only then is the status line its own.
    void set_shown(bool shown);
    DiskModel& model() { return _model; }
    // Reads an exported scan (quiva-scan, ncdu or gdu; plain or gzip) on a
    // worker and shows it as a tree of its own. `file` is exact bytes.
    void open_scan_file(const std::string& file);
    const DiskModel& model() const { return _model; }
    // Opens files with their application; tests put a fake here.
    std::shared_ptr<quiva::FileOpener> opener;

public slots:
    // What the user can do on the page; the widgets' clicks land here, and so
    // do tests.
    void open_drive(const QByteArray& drive);
    // "◀ 返回磁盘": stops a running scan and shows the drive cards again.
    void show_drives();
    void open_folder(const std::string& path);
    // A double-clicked row: a folder that still exists is opened.
    void open_row(const QModelIndex& index);
    void go_up();
    void refresh();
    // The search box's text; blanks only refresh the listing.
    void search();
    void scan();
    // "■ 停止": the running scan, else the running search.
    void stop();
    // The row's menu; `position` is in the list viewport's coordinates.
    void show_context_menu(const QPoint& position);
    void open_path(const std::string& path);
    void delete_path(const std::string& path);
    void force_delete_path(const std::string& path);
    void move_to_recycle_bin(const std::string& path);

public:
    // Asked when the window closes: during a delete, whether to stop it
    // (the default) and close, or go on. Returns whether the window may close.
    bool confirm_close_during_delete();
    // The running delete's progress and its stop, shown on the file browser.
    DeleteProgressPanel* delete_progress = nullptr;

    // Work off the GUI thread: drive cards and usage, listings read from disk,
    // searches, file actions and the checks after them.
    // Joined when the page goes, before anything they report to.
    BackgroundJobs jobs;
    bool is_searching() const { return _model.searching(); }
    // Whether the switch between the cards and the browser is still animating.
    bool view_switch_running() const { return _disk_anim_group != nullptr; }

    // The widgets, for reading what is drawn; only the page changes them.
    QStackedWidget* disk_stack = nullptr;
    QWidget* drives_view_widget = nullptr;
    QScrollArea* drives_scroll = nullptr;
    QWidget* drives_container = nullptr;
    QHBoxLayout* drives_layout = nullptr;
    SegmentedProgressBar* disk_space_bar = nullptr;

    QWidget* files_view_widget = nullptr;
    AnimatedButton* back_button = nullptr;
    AnimatedButton* up_button = nullptr;
    QLabel* path_label = nullptr;
    QProgressBar* scan_progress = nullptr;
    QLineEdit* search_input = nullptr;
    AnimatedButton* search_button = nullptr;
    QTreeView* file_tree = nullptr;
    FileListModel* file_model = nullptr;
    PieChartWidget* pie_chart = nullptr;
    QWidget* pie_legend = nullptr;
    QVBoxLayout* pie_legend_layout = nullptr;
    AnimatedButton* scan_button = nullptr;
    AnimatedButton* stop_button = nullptr;
    AnimatedButton* open_scan_file_button = nullptr;
    // "文件大小" / "占用空间".
    QPushButton* length_button = nullptr;
    QPushButton* usage_button = nullptr;
    // "最大的文件" and the treemap.
    BrowseExtras* browse_extras = nullptr;

private:
    // Name and size in bytes of a folder's direct children, in first-seen order.
    using Items = std::vector<std::pair<std::string, std::uint64_t>>;

    // Reads the drives and their usage on a worker; the model keeps the newest.
    void _read_drive_cards();
    void _draw_drive_cards();
    void _animate_disk_view_switch(int from_index, int to_index);
    void _update_disk_space_display(std::optional<quiva::DiskUsage> usage);
    // `others`: bytes of entries left out of `items`, counted into "其他".
    void _update_pie_chart(Items items, std::optional<std::uint64_t> free_space, std::uint64_t others = 0);
    void _clear_pie_chart();
    // The menu for one row's path, parented to the window; the caller owns it.
    QMenu* _create_context_menu(const std::string& path);
    QWidget* _create_drives_view();
    QWidget* _create_files_view();
    QWidget* _create_files_toolbar();
    QWidget* _create_chart_column();
    void _on_model_changed(unsigned changes);
    void _show_status();
    void _clear_legend();
    void _add_legend_row(const QString& color, const QString& text);
    void _draw_chart();
    // Lists the ticket's folder: from the tree on the next turn, else from disk.
    void _start_listing(const ListingTicket& ticket);
    void _list_from_disk(const ListingTicket& ticket);
    void _read_drive_usage(const std::string& drive);
    // Stops a running search and drops a pending listing: a new list is coming.
    void _stop_list_work();
    void _drain_search();
    void _run_confirmed_action(const std::string& path, FileActionKind kind);
    // A delete stopped by the user: what went, and a count of what is left
    // (null when none could be made), back on the GUI thread.
    // Scans read from a file.
    void _choose_scan_file();
    void _stop_import();
    void _add_import_card();
    QWidget* _create_scan_file_button();
    std::stop_source _search_imported(const std::string& folder, const QString& needle,
                                      const std::shared_ptr<SearchFeed>& feed);
    QWidget* _create_size_switch();
    void _on_delete_stopped(const ActionTicket& ticket, std::uint64_t removed,
                            const std::shared_ptr<FolderCount>& remains);
    // Looks on a worker for search rows a stopped delete may have taken.
    void _check_rows(const RowCheck& check);

    DiskModel _model;
    QParallelAnimationGroup* _disk_anim_group = nullptr;
    bool _shown = true;
    std::shared_ptr<SearchFeed> _search_feed;
    ListingTicket _search_ticket;
    std::stop_source _search_stop;
    std::stop_source _listing_stop;
    std::stop_source _import_stop;
    QTimer* _search_timer = nullptr;
    // One pending chart update: a new listing replaces it.
    QTimer* _chart_timer = nullptr;
};
