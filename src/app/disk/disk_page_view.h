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
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SegmentedProgressBar;

// The disk analysis page: the drive cards (view 0) and the file browser with
// scan control, search and the share chart (view 1). Its state is the
// DiskModel; the widgets draw it and the handlers forward clicks to it and
// start the workers whose results it routes.
class DiskPageView : public QWidget {
    Q_OBJECT
public:
    explicit DiskPageView(MainWindow& window, QWidget* parent = nullptr);
    ~DiskPageView() override;

    // Name and size in bytes of a folder's direct children, in first-seen order.
    using Items = std::vector<std::pair<std::string, std::uint64_t>>;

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
    const DiskModel& model() const { return _model; }
    // Opens files with their application; tests put a fake here.
    std::shared_ptr<quiva::FileOpener> opener;

    // Drive selection view.
    void _load_drive_cards();
    void _on_drive_selected(const QByteArray& drive);
    void _show_drives_view();
    void _animate_disk_view_switch(int from_index, int to_index);
    void _update_disk_space_display(std::optional<quiva::DiskUsage> usage);

    // File browser.
    void _load_directory(const std::string& path);
    void _on_item_double_clicked(const QModelIndex& index);
    void _navigate_up();
    void _refresh_disk_view();
    void _search_files();
    void _scan_directory();
    // "■ 停止": the running scan, else the running search.
    void _stop_scan();

    // Share chart.
    // `others`: bytes of entries left out of `items`, counted into "其他".
    void _update_pie_chart(Items items, std::optional<std::uint64_t> free_space, std::uint64_t others = 0);
    void _clear_pie_chart();

    // --- file actions ---
    // Opens the row's menu; `position` is in the list viewport's coordinates.
    void _show_context_menu(const QPoint& position);
    // The menu for one row's path, parented to the window; the caller owns it.
    QMenu* _create_context_menu(const std::string& path);
    void _open_path(const std::string& path);
    void _delete_path(const std::string& path);
    void _force_delete_path(const std::string& path);
    void _move_to_recycle(const std::string& path);
    // Asked when the window closes: during a delete, whether to stop it
    // (the default) and close, or go on. Returns whether the window may close.
    bool confirm_close_during_delete();
    // The running delete's progress and its stop, shown on the file browser.
    DeleteProgressPanel* delete_progress = nullptr;
    // --- end file actions ---

    // Work off the GUI thread: searches, listings read from disk, file actions.
    // Joined when the page goes, before anything they report to.
    BackgroundJobs jobs;
    bool is_searching() const { return _model.searching(); }

    QStackedWidget* disk_stack = nullptr;
    QWidget* drives_view_widget = nullptr;
    QScrollArea* drives_scroll = nullptr;
    QWidget* drives_container = nullptr;
    QHBoxLayout* drives_layout = nullptr;
    SegmentedProgressBar* disk_space_bar = nullptr;
    QParallelAnimationGroup* _disk_anim_group = nullptr;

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
    // "最大的文件" and the treemap.
    BrowseExtras* browse_extras = nullptr;

private:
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
    void _on_delete_stopped(const ActionTicket& ticket, std::uint64_t removed,
                            const std::shared_ptr<FolderCount>& remains);

    DiskModel _model;
    bool _shown = true;
    std::shared_ptr<SearchFeed> _search_feed;
    ListingTicket _search_ticket;
    std::stop_source _search_stop;
    std::stop_source _listing_stop;
    QTimer* _search_timer = nullptr;
    // One pending chart update: a new listing replaces it.
    QTimer* _chart_timer = nullptr;
};
