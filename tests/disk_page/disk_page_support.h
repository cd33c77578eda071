#pragma once

#include "support/blank_system_stats.h"
#include "app/disk/browse_extras.h"
#include "app/disk/delete_progress_panel.h"
#include "app/disk/disk_page_view.h"
#include "app/disk/drive_cards_view.h"
#include "app/disk/file_browser_view.h"
#include "app/disk/file_list_model.h"
#include "app/disk/file_list_view.h"
#include "app/disk/share_chart_view.h"
#include "app/disk/disk_scanner_qt.h"
#include "app/shell/main_window.h"
#include "platform/system_stats.h"
#include "widgets/pie_chart_widget.h"
#include "widgets/segmented_progress_bar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTreeView>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

// Partitions and usage as a test sets them; every other query answers nothing.
// Usage is read on the page's workers: queries are serialised.
class FakeDiskStats : public BlankSystemStats {
public:
    std::vector<quiva::Partition> partitions;
    std::map<std::string, quiva::DiskUsage> usage;  // by queried path; absent: the query fails
    std::vector<std::string> queried;
    // Whether a query ran on the GUI thread, where a slow drive would stop the window.
    bool asked_on_gui_thread = false;
    std::mutex lock;

    void add_drive(const std::string& mount, quiva::DiskUsage u) {
        partitions.push_back({mount, mount, "ext4", "rw"});
        usage[mount] = u;
        usage[mount + "/"] = u;
    }

    Outcome<std::vector<quiva::Partition>> disk_partitions() override {
        std::lock_guard guard(lock);
        note_thread();
        return partitions;
    }
    Outcome<quiva::DiskUsage> disk_usage(const std::string& path) override {
        std::lock_guard guard(lock);
        note_thread();
        queried.push_back(path);
        const auto it = usage.find(path);
        if (it == usage.end()) return quiva::Failure{"drive not ready"};
        return it->second;
    }
    Outcome<int> cpu_count(bool) override { return 4; }
    Outcome<double> cpu_percent(double) override { return 40.0; }

private:
    void note_thread() {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) asked_on_gui_thread = true;
    }
};

inline quiva::DiskUsage usage_of(std::uint64_t total, std::uint64_t free, double percent) {
    return {total, total - free, free, percent};
}

// The real window with the real disk page and scanner; the other pages are
// plain, and the engines of other subsystems stay null.
class DiskWindow : public MainWindow {
public:
    explicit DiskWindow(std::shared_ptr<FakeDiskStats> stats) : MainWindow(factory()) {
        system_stats = std::move(stats);
    }
    QWidget* _create_hardware_page() override { return new QWidget; }
    QWidget* _create_network_page() override { return new QWidget; }
    QWidget* _create_about_page() override { return new QWidget; }
    void _start_network_monitor() override {}

    // Runs the load chain up to the finished window.
    DiskPageView& page() {
        QElapsedTimer t;
        t.start();
        while ((disk_page_view == nullptr || status_label == nullptr) && t.elapsed() < 10000)
            QTest::qWait(20);
        if (disk_page_view == nullptr) throw std::runtime_error("disk page not built");
        return *disk_page_view;
    }
    QString status() const { return status_label->text(); }
    // Until the cards of the drives read on the page's worker are drawn.
    bool wait_for_cards(qsizetype count) {
        QElapsedTimer t;
        t.start();
        const auto drawn = [&] { return page().drive_cards().cards().size(); };
        while (drawn() != count && t.elapsed() < 20000) QTest::qWait(10);
        return drawn() == count;
    }

private:
    static EngineFactory factory() {
        EngineFactory f;
        f.sound_manager = [] { return nullptr; };
        f.config_rating = [] { return nullptr; };
        f.network_monitor = [] { return nullptr; };
        f.disk_analyzer = [] { return nullptr; };
        f.file_operations = [] { return nullptr; };
        f.disk_scanner = [] { return std::make_shared<DiskScannerQt>(); };
        f.hardware_info = [] { return nullptr; };
        return f;
    }
};

// Waits until `done` holds, spinning the event loop; false after 20 s.
template <typename Pred>
bool wait_until(Pred done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 20000) return false;
        QTest::qWait(10);
    }
    return true;
}

inline void write_file(const std::string& path, std::size_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    const std::string data(bytes, 'x');
    const bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot write " + path);
}

inline void make_dir(const std::string& path) { std::filesystem::create_directories(path); }

// Names that a shell or a text round trip would mangle.
inline std::vector<std::string> odd_names() {
    return {std::string("bad\xff\xfe-name"), " spaced name ", "-rf", "line\nbreak"};
}

// The temporary "drive":
//   Folder/ (inner.TXT 2000, deep/x.bin 1000)   3000
//   notes.txt                                    2000
//   archive.tar.gz                               1000
//   .profile, txt_old/, odd/ (odd names, empty)  0
struct DriveTree {
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();

    DriveTree() {
        make_dir(root + "/Folder/deep");
        write_file(root + "/Folder/inner.TXT", 2000);
        write_file(root + "/Folder/deep/x.bin", 1000);
        write_file(root + "/notes.txt", 2000);
        write_file(root + "/archive.tar.gz", 1000);
        write_file(root + "/.profile", 0);
        make_dir(root + "/txt_old");
        make_dir(root + "/odd");
        for (const auto& name : odd_names()) write_file(root + "/odd/" + name, 0);
    }
    // QTemporaryDir removes by QString names and so cannot reach a name that is not UTF-8.
    ~DriveTree() {
        std::error_code ec;
        std::filesystem::permissions(root + "/Folder/locked", std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root, ec);
    }
    std::string name() const { return std::filesystem::path(root).filename().native(); }
};

// One row of the file list as the view shows it.
struct ListRow {
    QModelIndex index;
    const ListRow* operator->() const { return this; }
    operator QModelIndex() const { return index; }
    QString text(int column) const { return index.siblingAtColumn(column).data().toString(); }
};

// The tree the page holds for `drive`; null when it has none.
inline quiva::FileInfoPtr tree_of(const DiskPageView& page, const std::string& drive) {
    const HeldTree* tree = page.model().tree_of(drive);
    return tree ? tree->root : nullptr;
}

// The browser's list as its model holds it.
inline const FileListModel& list_of(const DiskPageView& page) { return page.browser().list_model(); }

inline int row_count(const QAbstractItemModel& list) { return list.rowCount(); }

inline std::vector<ListRow> rows(const QAbstractItemModel& list) {
    std::vector<ListRow> out;
    for (int i = 0; i < list.rowCount(); ++i) out.push_back({list.index(i, 0)});
    return out;
}

// The row of `path`; an invalid one when none is listed.
inline ListRow row_named(const QAbstractItemModel& list, const std::string& path) {
    for (const auto& row : rows(list))
        if (DiskPageView::row_path(row) == path) return row;
    return {};
}
