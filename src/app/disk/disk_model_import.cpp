// The disk model's part for scans read from a file: the read's progress, and
// the imported tree, which is browsed like a drive of its own.

#include "app/disk/disk_model.h"

#include "app/disk/disk_texts.h"
#include "engines/scan/format_size.h"

std::optional<ScanTicket> DiskModel::begin_import(const std::string& file) {
    // Tested before anything is dropped: a refused read leaves the drive, the rows and the running
    // job as they were.
    if (job_running()) return std::nullopt;
    // The drive stays empty because the read belongs to none; `path` carries the file, which
    // apply_import later stores as the held tree's `file`.
    _import_job = ScanTicket{++_next_id, std::string(), file};
    _import_percent = 0;
    // The page leaves what it showed: the file's tree takes its place.
    drop_listing();
    _viewing_import = false;
    _drive.reset();
    _folder.reset();
    _drive_free.reset();
    put_status(disk_texts::import_started(file));
    notify(kDrive | kPath | kListing | kScan | kStatus);
    return _import_job;
}

void DiskModel::import_progress(const ScanTicket& ticket, std::uint64_t done, std::uint64_t total) {
    // 512 of 2048 bytes gives 51200 / 2048 = 25. The cap of 99 holds even at the last byte, since
    // the tree is still to be handed over then; a total of 0 gives 0 instead of a division by
    // zero.
    const int percent = total == 0 ? 0 : int(std::min<std::uint64_t>(99, done * 100 / total));
    job_progress(_import_job, ticket, _import_percent, percent,
                 disk_texts::import_progress(quiva::format_size(done), quiva::format_size(total)));
}

void DiskModel::import_stopping() {
    if (_import_job) set_status(disk_texts::import_stopping());
}

void DiskModel::import_failed(const ScanTicket& ticket, const std::string& message) {
    job_failed(_import_job, ticket, message, kDrive);
}

void DiskModel::apply_import(const ScanTicket& ticket, quiva::FileInfoPtr root, bool partial) {
    if (!_import_job || _import_job->id != ticket.id) return;
    _import_job.reset();
    // Without a tree the job just ends, and a tree imported earlier stays in `_import`.
    if (!root) {
        notify(kDrive | kScan);
        return;
    }
    // Or-ed, so a mark the tree already carries survives a complete read of its file.
    root->scan_incomplete = root->scan_incomplete || partial;
    _import = HeldTree{std::move(root), true, ticket.path};
    notify(kScan | kTrees);
    open_import();
}

bool DiskModel::open_import() {
    if (!_import.root) return false;
    const std::string root_path = _import.root->path();
    _drive = root_path;
    _drive_free.reset();
    open_folder(root_path);
    _viewing_import = true;
    notify(kDrive);
    // The tree is in memory, so its root is shown directly and the ticket from open_folder goes
    // unused.
    show_node(_import.root, Source::tree);
    set_resting_status([file = _import.file, done = done_status_maker(*_import.root, _import.root->scan_incomplete)] {
        return disk_texts::import_done(file, done());
    });
    return true;
}
