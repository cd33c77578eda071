#pragma once

#include "app/disk/background_jobs.h"
#include "app/disk/disk_model.h"
#include "platform/file_opener.h"
#include "platform/mount_watch.h"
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
#include <thread>
#include <string>
#include <utility>
#include <vector>

class DriveCardsView;
class FileBrowserView;
struct FolderCount;
class MainWindow;
class QLabel;
class QMenu;
class QModelIndex;
class QParallelAnimationGroup;
class QStackedWidget;
class QTimer;
struct SearchFeed;

// The disk analysis page: the drive cards (DriveCardsView) and the file
// browser (FileBrowserView) in one stack. Its state is the DiskModel; the
// views draw it and forward the user's clicks to the slots here, which
// change the model and start the workers whose results it routes. The page's
// methods live by part: disk_drives.cpp (cards, drive usage, mounts),
// disk_listing.cpp (listings), disk_scan_control.cpp, disk_search.cpp,
// disk_scan_file.cpp and disk_file_actions.cpp (menu, open, delete).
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

    // Work off the GUI thread: drive cards and usage,
    // listings read from disk, searches, file actions and the checks after them.
    // Joined when the page goes, before anything they report to.
    BackgroundJobs jobs;
    bool is_searching() const { return _model.searching(); }
    // Whether the switch between the cards and the browser is still animating.
    bool view_switch_running() const { return _disk_anim_group != nullptr; }
    // Watches the system's mounts with `watch` from now on, in place of the
    // running watch: a change while the cards show reads them anew.
    void watch_mounts(std::shared_ptr<quiva::MountWatch> watch);

    // The two views, for reading what they draw; only the page changes them.
    const DriveCardsView& drive_cards() const { return *_cards; }
    FileBrowserView& browser() const { return *_browser; }
    // Whether the browser is the view shown (else the drive cards).
    bool browser_shown() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Reads the drives and their usage on a worker; the model keeps the newest.
    void _read_drive_cards();
    void _animate_disk_view_switch(int from_index, int to_index);
    // The menu for one row's path, parented to the window; the caller owns it.
    QMenu* _create_context_menu(const std::string& path);
    void _connect_views();
    void _on_model_changed(unsigned changes);
    void _show_status();
    // Lists the ticket's folder: from the tree on the next turn, else from disk.
    void _start_listing(const ListingTicket& ticket);
    void _list_from_disk(const ListingTicket& ticket);
    void _read_drive_usage(const std::string& drive);
    // Stops a running search and drops a pending listing: a new list is coming.
    void _stop_list_work();
    void _drain_search();
    void _run_confirmed_action(const std::string& path, FileActionKind kind);
    // Scans read from a file.
    void _choose_scan_file();
    void _stop_import();
    // The opened scan file's card: its tree in the browser.
    void _open_imported();
    std::stop_source _search_imported(const std::string& folder, const QString& needle,
                                      const std::shared_ptr<SearchFeed>& feed);
    // A delete stopped by the user: what went, and a count of what is left
    // (null when none could be made), back on the GUI thread.
    void _on_delete_stopped(const ActionTicket& ticket, std::uint64_t removed,
                            const std::shared_ptr<FolderCount>& remains);
    // Looks on a worker for search rows a stopped delete may have taken.
    void _check_rows(const RowCheck& check);

    DiskModel _model;
    QLabel* _title = nullptr;
    QStackedWidget* _stack = nullptr;
    DriveCardsView* _cards = nullptr;
    FileBrowserView* _browser = nullptr;
    QParallelAnimationGroup* _disk_anim_group = nullptr;
    bool _shown = true;
    std::shared_ptr<SearchFeed> _search_feed;
    ListingTicket _search_ticket;
    std::stop_source _search_stop;
    std::stop_source _listing_stop;
    std::stop_source _import_stop;
    QTimer* _search_timer = nullptr;
    // Waits on the mount watch for the page's whole life, apart from the jobs
    // so that they can run out; stopped and joined when the page goes.
    std::jthread _mount_watcher;
};
