// The page's listings: the folder asked for, from the drive's tree when it
// holds it, else read from disk on a worker.

#include "app/disk/disk_page_view.h"

#include "app/disk/disk_fs_queries.h"
#include "app/disk/disk_texts.h"
#include "engines/scan/folder_walk.h"
#include "engines/scan/tree_edit.h"
#include "platform/native_paths.h"

#include <QMetaObject>
#include <QModelIndex>
#include <QTimer>

void DiskPageView::open_folder(const std::string& path) {
    _stop_list_work();
    _start_listing(_model.open_folder(path));
}

void DiskPageView::_start_listing(const ListingTicket& ticket) {
    QTimer::singleShot(0, this, [this, ticket] {
        // The model drops the ticket when a newer listing, search or scan has taken the list.
        if (!_model.list_from_tree(ticket)) _list_from_disk(ticket);
    });
}

void DiskPageView::_stop_list_work() {
    _listing_stop.request_stop();
    if (_search_feed) {
        _search_stop.request_stop();
        _search_feed.reset();
    }
    if (_search_timer != nullptr) _search_timer->stop();
}

void DiskPageView::_list_from_disk(const ListingTicket& ticket) {
    DiskPageView* self = this;
    _listing_stop = jobs.start([self, ticket](std::stop_token stop) {
        const auto& rules = quiva::native_path_rules();
        auto entries = quiva::read_folder(*quiva::default_dir_listing(), ticket.folder, stop);
        if (stop.stop_requested()) return;
        quiva::FileInfoPtr node;
        if (entries) {
            auto prefix = std::make_shared<const std::string>(quiva::child_prefix(ticket.folder, rules));
            std::uint64_t total = 0;
            std::vector<quiva::FileInfoPtr> children;
            children.reserve(entries->size());
            for (auto& e : *entries) {
                total += e.size;
                auto child = quiva::make_file_info(prefix, std::move(e.name), e.size, e.is_directory);
                // Read from disk, a folder's own total is unknown.
                child->unlisted = e.is_directory;
                children.push_back(std::move(child));
            }
            node = quiva::make_file_info(quiva::directory_name(ticket.folder, rules), ticket.folder, total, true,
                                         std::move(children));
            quiva::sort_children_largest_first(*node);
        }
        // The page joins this thread before it goes, so it is alive while this posts.
        QMetaObject::invokeMethod(
            self, [self, node, ticket] { self->_model.apply_disk_listing(ticket, node); }, Qt::QueuedConnection);
    });
}

void DiskPageView::open_row(const QModelIndex& index) {
    if (!index.isValid() || !row_is_directory(index)) return;
    const std::string path = row_path(index);
    // A tree read from a file is browsed by itself: its folders are not on this disk.
    if (_model.viewing_import() || quiva::is_existing_directory(path)) open_folder(path);
}

void DiskPageView::go_up() {
    if (const auto parent = _model.parent_folder()) open_folder(*parent);
}

void DiskPageView::refresh() {
    if (!_model.folder()) return;
    open_folder(*_model.folder());
    _model.set_status(disk_texts::refreshed());
}
