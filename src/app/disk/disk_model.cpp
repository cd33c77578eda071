/*
 * Keeps the state behind the disk page: the open drive and folder, the scanned tree of each drive,
 * the rows shown, the running scan or search, and the status text. Work that takes time is handed
 * out as a ticket, and its result is applied only while that ticket still matches, so late results
 * fall away. Rows come from a tree, from a folder read from disk, or from search hits, and the
 * current source decides how later calls read and edit them. Changes reach the listener as a mask
 * of flags, sent once the fields they describe are set.
 */
#include "app/disk/disk_model.h"

#include "app/disk/disk_texts.h"
#include "app/disk/stopped_delete_tree.h"
#include "engines/scan/scan_arena.h"
#include "engines/scan/tree_edit.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Folders of the scan behind `root` that could not be listed.
std::size_t unreadable_count(const quiva::FileInfo& root) {
    // With an arena the count covers the whole scan, not just the folder itself; without one only
    // the root's own flag is known.
    if (const quiva::ScanArena* arena = root.children.arena()) return arena->unreadable.size();
    return root.unreadable ? 1 : 0;
}

}  // namespace

DiskModel::DiskModel(quiva::PathRules rules) : _rules(rules) {}

void DiskModel::notify(unsigned changes) {
    // An empty mask is not passed on, so callers may send whatever they have collected.
    if (_listener && changes != 0) _listener(changes);
}

void DiskModel::set_status(std::string text) {
    put_status(std::move(text));
    notify(kStatus);
}

void DiskModel::set_resting_status(StatusMaker make) {
    put_resting_status(std::move(make));
    notify(kStatus);
}

void DiskModel::restate_status() {
    // Only a resting status has a maker. Text set through put_status clears it, so progress and
    // one-off messages stay as they are.
    if (!_status_maker) return;
    _status = _status_maker();
    notify(kStatus);
}

void DiskModel::put_status(std::string text) {
    // The put_ variants do not notify, which lets a caller join the status with its other changes
    // in a single notification.
    _status = std::move(text);
    _status_maker = nullptr;
}

void DiskModel::put_resting_status(StatusMaker make) {
    _status = make();
    _status_maker = std::move(make);
}

// ---------------------------------------------------------------- drives

void DiskModel::apply_drive_cards(const DrivesTicket& ticket, std::vector<DriveCard> cards) {
    // Only the latest reading of the drives may replace the cards.
    if (ticket.id != _cards_reading) return;
    _cards = std::move(cards);
    notify(kCards);
}

std::optional<ListingTicket> DiskModel::open_drive(const std::string& drive) {
    // Cleared before the lookup below, because tree_of would otherwise answer with the imported
    // tree when its drive has the same name.
    _viewing_import = false;
    _drive = drive;
    _drive_free.reset();
    const ListingTicket ticket = open_folder(drive);
    notify(kDrive);
    // When the held tree starts at the drive itself it is shown at once. show_node makes the
    // ticket from open_folder stale, so no ticket is returned and the caller has nothing to load.
    if (const HeldTree* tree = tree_of(drive); tree && tree->root->path_equals(drive)) {
        show_node(tree->root, Source::tree);
        set_resting_status(done_status_maker(*tree->root, tree->root->scan_incomplete));
        return std::nullopt;
    }
    return ticket;
}

void DiskModel::close_drive() {
    // The returned ticket is dropped on purpose: raising the counter is enough to make pending
    // listings and searches stale.
    new_listing();
    _searching = false;
    _drive.reset();
    _viewing_import = false;
    _folder.reset();
    _drive_free.reset();
    _source = Source::none;
    _node.reset();
    _hits.clear();
    notify(kDrive | kPath | kListing);
}

const HeldTree* DiskModel::tree_of(const std::string& drive) const {
    // While an import is viewed, its tree hides any scanned tree kept under the same drive name.
    if (_viewing_import && _drive == drive) return &_import;
    const auto it = _trees.find(drive);
    return it == _trees.end() || !it->second.root ? nullptr : &it->second;
}

HeldTree* DiskModel::tree_slot(const std::string& drive) {
    // Unlike tree_of, this never returns the import being viewed, so edits after a scan or a
    // delete reach only the drive's own tree.
    const auto it = _trees.find(drive);
    return it == _trees.end() || !it->second.root ? nullptr : &it->second;
}

void DiskModel::set_tree(const std::string& drive, HeldTree tree) {
    _trees[drive] = std::move(tree);
    notify(kTrees);
}

void DiskModel::set_drive_free(const std::string& drive, std::optional<std::uint64_t> free_bytes) {
    // Free space can arrive after the user has moved to another drive; a figure for any other
    // drive is ignored.
    if (!_drive || *_drive != drive) return;
    _drive_free = free_bytes;
    notify(kDrive);
}

// ---------------------------------------------------------------- listing

ListingTicket DiskModel::new_listing() {
    // The ticket copies drive and folder as they are now, with an empty string for none, so
    // callers must set both fields before they ask for one.
    ++_listing;
    return {_listing, _drive.value_or(std::string()), _folder.value_or(std::string())};
}

ListingTicket DiskModel::relist() {
    ListingTicket ticket = new_listing();
    // Marks a listing caused by a file action, so that its arrival leaves the action's message in
    // the status line.
    ticket.after_action = true;
    return ticket;
}

bool DiskModel::is_current(const ListingTicket& ticket) const {
    // The counter alone tells newer listings apart; drive and folder must match as well, since
    // either can change without a new ticket being made.
    return ticket.listing == _listing && _drive.value_or(std::string()) == ticket.drive &&
           _folder.value_or(std::string()) == ticket.folder;
}

ListingTicket DiskModel::open_folder(const std::string& path) {
    // Set before new_listing below, which copies the folder into the ticket. The old rows go at
    // once, so the page shows the loading text over an empty list until a result arrives.
    _folder = path;
    _searching = false;
    _source = Source::none;
    _node.reset();
    _hits.clear();
    _share_total.reset();
    put_status(disk_texts::loading());
    notify(kPath | kListing | kStatus);
    return new_listing();
}

bool DiskModel::list_from_tree(const ListingTicket& ticket) {
    if (!is_current(ticket)) return true;  // nothing to read for a listing nobody waits for
    const HeldTree* tree = tree_of(ticket.drive);
    if (!tree) return false;
    quiva::FileInfoPtr node = quiva::find_node(tree->root, ticket.folder, _rules);
    // A folder that is missing from the tree, or present but never listed, gives false, which
    // sends the caller to the disk. For an imported tree it ends here instead.
    if (!node || !node->is_directory || node->unlisted) {
        if (!tree->imported) return false;
        // Another machine's folder: this disk has nothing to say about it.
        show_node(nullptr, Source::none);
        set_status(disk_texts::import_folder_missing());
        return true;
    }
    show_node(std::move(node), Source::tree);
    if (!ticket.after_action) set_resting_status([this] { return listing_status(); });
    return true;
}

bool DiskModel::apply_disk_listing(const ListingTicket& ticket, quiva::FileInfoPtr node, const std::string& error) {
    if (!is_current(ticket)) return false;
    if (!error.empty()) {
        set_status(disk_texts::load_failed(error));
        return true;
    }
    if (node) quiva::sort_children_largest_first(*node);
    // A null node without an error is accepted too: the list becomes empty and listing_status
    // reports it as empty or unreadable.
    show_node(std::move(node), Source::disk);
    if (!ticket.after_action) set_resting_status([this] { return listing_status(); });
    return true;
}

void DiskModel::show_node(quiva::FileInfoPtr node, Source source) {
    ++_listing;  // a pending listing or search of the same folder is now stale
    _searching = false;
    _hits.clear();
    _node = std::move(node);
    // A missing node forces the source to none, so a tree or disk source always comes with a node.
    _source = _node ? source : Source::none;
    // A scan's storage is sorted already; a tree made or edited elsewhere is sorted once.
    if (_node && source == Source::tree && !_node->children.only_in_arena())
        quiva::sort_children_largest_first(*_node);
    // Kept for row_path, which then only has to append a name to it.
    _row_prefix = _node ? quiva::child_prefix(_node->path(), _rules) : std::string();
    recount_share_total();
    notify(kListing);
}

void DiskModel::set_size_mode(SizeMode mode) {
    if (mode == _size_mode) return;
    _size_mode = mode;
    unsigned changes = kSizes;
    if (_node && _source != Source::search) {
        recount_share_total();
        // A running scan or import owns the status line, so its progress text is not replaced by
        // the listing's.
        if (!_scan && !_import_job) {
            put_resting_status([this] { return listing_status(); });
            changes |= kStatus;
        }
    }
    notify(changes);
}

std::uint64_t DiskModel::shown_size(const quiva::FileInfo& node) const {
    return _size_mode == SizeMode::usage ? node.usage : node.size;
}

// Adds up the rows to give the total that shares are measured against. In a folder read from disk,
// one row of unknown size makes the total absent: 40, 10 and an unsized folder give none. In a
// tree such a row is skipped and the total is 50, unless the row lacks its usage, which again
// leaves it absent.
void DiskModel::recount_share_total() {
    _share_total.reset();
    if (!_node) return;
    std::uint64_t total = 0;
    bool known = true;
    const std::size_t rows = _node->children.size();
    for (std::size_t i = 0; i < rows; ++i) {
        const Row r = row(i);
        if (r.size_known()) {
            total += r.size;
        } else if (_source == Source::disk || r.usage_unknown) {
            known = false;
        }
    }
    if (known) _share_total = total;
}

std::string DiskModel::listing_status() const {
    if (!_node || _node->children.empty()) return disk_texts::empty_or_unreadable();
    // An unknown usage is a marker value, not a size, so it must be caught before the text below
    // prints it as a number.
    if ((_source == Source::disk && !_share_total) || shown_size(*_node) == quiva::FileInfo::kUnknownUsage)
        return disk_texts::current_folder_unsized(_node->name(), _drive && has_tree(*_drive));
    return disk_texts::current_folder(_node->name(), shown_size(*_node));
}

DiskModel::StatusMaker DiskModel::done_status_maker(const quiva::FileInfo& root, bool cut_short) const {
    const std::uint64_t shown = shown_size(root);
    // If usage is the chosen mode but was not recorded, the finished scan is reported by its
    // length.
    const std::uint64_t size = shown == quiva::FileInfo::kUnknownUsage ? root.size : shown;
    // Name, size and count are copied into the maker, not the node, so the text can be made again
    // after the tree has been edited or dropped. The size stays the one of the mode in force now.
    return [name = root.name(), size, cut_short, unreadable = unreadable_count(root)] {
        return disk_texts::scan_done(name, size, cut_short) + disk_texts::unreadable_folders(unreadable);
    };
}

void DiskModel::refresh_status(const std::string& text) { set_status(text); }

std::string DiskModel::unreadable_reason(std::size_t index) const {
    const quiva::ChildList& children = _node->children;
    if (!children.only_in_arena()) return {};
    const quiva::ScanArena& arena = *children.arena();
    // Children lie next to each other in the arena, so a row's node is the first child plus its
    // index: first child 120 and row 3 give node 123. Needs a listed node and an index within its
    // rows.
    const std::uint32_t at = arena.node(children.arena_node()).first_child + std::uint32_t(index);
    // A recorded error of 0 carries no reason, so the search goes on and may end with an empty
    // string.
    for (const quiva::UnreadableFolder& folder : arena.unreadable)
        if (folder.node == at && folder.error != 0) return std::strerror(folder.error);
    return {};
}

std::uint64_t DiskModel::stored_size(const quiva::ScanArena& arena, std::uint32_t node, SizeMode mode) {
    if (mode == SizeMode::length) return arena.node(node).size;
    // The 0 for a scan without usage is only a filler; row marks it as unknown through
    // usage_unknown.
    return arena.records_usage() ? arena.usage(node) : 0;
}

DiskModel::Row DiskModel::row(std::size_t index) const {
    const quiva::ChildList& children = _node->children;
    Row r;
    // Reads the row straight from the scan's storage while the children exist only there, without
    // asking for a FileInfo object per child.
    if (children.only_in_arena()) {
        const quiva::ScanArena& arena = *children.arena();
        const std::uint32_t at = arena.node(children.arena_node()).first_child + std::uint32_t(index);
        const quiva::TreeNode& child = arena.node(at);
        const bool folder = child.is_directory();
        r = {arena.name(child.name_ref()), stored_size(arena, at, _size_mode), folder, folder && !child.listed(),
             folder ? arena.items_below(at) : std::nullopt, child.unreadable()};
        r.usage_unknown = _size_mode == SizeMode::usage && !arena.records_usage();
        return r;
    }
    const quiva::FileInfo& child = *children[index];
    r = {child.name(), child.size, child.is_directory, child.unlisted,
         child.is_directory ? child.items() : std::nullopt, child.unreadable};
    if (_size_mode == SizeMode::usage) {
        // The marker value is replaced by 0 together with the flag, so it can never be added into
        // a total.
        r.usage_unknown = child.usage == quiva::FileInfo::kUnknownUsage;
        r.size = r.usage_unknown ? 0 : child.usage;
    }
    return r;
}

std::string DiskModel::row_path(std::size_t index) const {
    // Hits come from different folders and carry their full path, so the shared prefix does not
    // apply.
    if (_source == Source::search) return _hits[index].path;
    const std::string_view name = row(index).name;
    return _row_prefix + std::string(name);
}

DiskModel::ChartInput DiskModel::chart_input() const {
    ChartInput input;
    if (!_node) return input;
    // One pass, no sort: a row joins the five ahead of any smaller one, behind equal ones.
    constexpr std::size_t kLargest = 5;
    // Kept in falling order and at most one over the limit for a moment. With 9, 7, 7, 5, 3 in
    // place, a 2 finds no smaller entry and goes to the others; an 8 then enters before the first
    // 7 and pushes out the 3, so the others hold 5.
    std::vector<std::pair<std::size_t, std::uint64_t>> largest;  // row, size
    const std::size_t rows = _node->children.size();
    for (std::size_t i = 0; i < rows; ++i) {
        const Row r = row(i);
        if (!r.size_known()) continue;
        const auto at = std::find_if(largest.begin(), largest.end(), [&](const auto& l) { return l.second < r.size; });
        // No smaller entry and a full list: the row is counted with the others. While there is
        // room, the same position simply appends it.
        if (at == largest.end() && largest.size() == kLargest) {
            input.others += r.size;
            continue;
        }
        largest.insert(at, {i, r.size});
        if (largest.size() > kLargest) {
            input.others += largest.back().second;
            largest.pop_back();
        }
    }
    // Names are fetched only now, for the few rows that stayed.
    for (const auto& [index, size] : largest) input.largest.emplace_back(std::string(row(index).name), size);
    return input;
}

bool DiskModel::inside(const std::string& path, const std::string& folder) const {
    if (path == folder) return true;
    // Comparing with the child prefix, not the bare folder, keeps siblings apart: "/data2/x"
    // begins with "/data" but not with "/data/". The size test also rejects a path that is nothing
    // but the prefix.
    const std::string prefix = quiva::child_prefix(folder, _rules);
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

std::optional<std::string> DiskModel::parent_folder() const {
    if (!_folder || !_drive) return std::nullopt;
    std::optional<std::string> parent = quiva::parent_path(*_folder, _rules);
    // The drive is its mount point: up never leaves it.
    if (!parent || !inside(*parent, *_drive)) return std::nullopt;
    // With the drive at "/mnt/a", the folder "/mnt/a/b" gives "/mnt/a", while "/mnt/a" itself
    // gives nothing because "/mnt" lies outside.
    return parent;
}

std::size_t DiskModel::row_count() const {
    if (_source == Source::search) return _hits.size();
    return _node ? _node->children.size() : 0;
}

// ---------------------------------------------------------------- scan

bool DiskModel::job_running() {
    // Not a plain question: when a job is running, this also puts the reason for the refusal in
    // the status line.
    if (_scan) {
        set_status(disk_texts::scan_running());
        return true;
    }
    if (_import_job) {
        set_status(disk_texts::import_running());
        return true;
    }
    return false;
}

void DiskModel::drop_listing() {
    // Makes pending listings and searches stale and empties the rows, but keeps the folder, so
    // apply_scan can fill the page again. The caller notifies.
    new_listing();
    _searching = false;
    _source = Source::none;
    _node.reset();
    _hits.clear();
}

std::optional<ScanTicket> DiskModel::begin_scan() {
    if (job_running()) return std::nullopt;
    if (_viewing_import) {
        set_status(disk_texts::import_not_scannable());
        return std::nullopt;
    }
    if (!_folder) {
        set_status(disk_texts::scan_no_path());
        return std::nullopt;
    }
    // Scan and action tickets draw from the same counter, so their ids never coincide.
    _scan = ScanTicket{++_next_id, _drive.value_or(std::string()), *_folder};
    _scan_percent = 0;
    drop_listing();
    put_status(disk_texts::scan_started(*_folder));
    notify(kScan | kListing | kStatus);
    return _scan;
}

void DiskModel::job_progress(const std::optional<ScanTicket>& job, const ScanTicket& ticket, int& percent_slot,
                             int percent, std::string status) {
    // Progress can still arrive from a job that has ended or been replaced; the id check drops it
    // before it touches the percentage or the status.
    if (!job || job->id != ticket.id) return;
    percent_slot = percent;
    put_status(std::move(status));
    notify(kScan | kStatus);
}

void DiskModel::job_failed(std::optional<ScanTicket>& job, const ScanTicket& ticket, const std::string& message,
                           unsigned changes) {
    if (!job || job->id != ticket.id) return;
    // Frees the slot first, so a listener that reacts to the notification can already start
    // another job.
    job.reset();
    put_status(message);
    notify(changes | kScan | kStatus);
}

void DiskModel::scan_progress(const ScanTicket& ticket, int percent, const std::string& message, double eta) {
    job_progress(_scan, ticket, _scan_percent, percent, disk_texts::scan_progress(message, eta));
}

void DiskModel::scan_stopping() {
    if (_scan) set_status(disk_texts::scan_stopping());
}

void DiskModel::scan_failed(const ScanTicket& ticket, const std::string& message) {
    job_failed(_scan, ticket, message, 0);
}

void DiskModel::apply_scan(const ScanTicket& ticket, quiva::FileInfoPtr tree) {
    if (!_scan || _scan->id != ticket.id) return;
    _scan.reset();
    // No tree means there is nothing to store: the scan slot is freed, and the rows and status
    // stay as they are.
    if (!tree) {
        notify(kScan);
        return;
    }
    if (!ticket.drive.empty()) {
        HeldTree* held = tree_slot(ticket.drive);
        // A scan below the held root is set into that tree: with "/data" held, a scan of
        // "/data/photos" replaces only that branch. A scan of the root itself, one outside it, an
        // imported tree or a failed graft replaces the whole held tree.
        const bool grafted = held && !held->imported && !held->root->path_equals(ticket.path) &&
                             inside(ticket.path, held->root->path()) &&
                             quiva::graft_subtree(held->root, tree, _rules);
        if (!grafted) _trees[ticket.drive] = HeldTree{tree, false, {}};
    }
    unsigned changes = kScan | kTrees | kStatus;
    const bool here = !_viewing_import && _drive.value_or(std::string()) == ticket.drive && _folder;
    // A search started during the scan keeps its hits and its status; the new tree is stored all
    // the same.
    if (here && _source != Source::search) {
        if (*_folder == ticket.path) {
            show_node(tree, Source::tree);
        } else if (const HeldTree* held = tree_of(ticket.drive)) {
            // Still below or above the scanned folder: list it again from the tree.
            quiva::FileInfoPtr node = quiva::find_node(held->root, *_folder, _rules);
            // If the listed folder is not in the tree, the rows stay as they are. show_node sends
            // the listing flag itself, which is why the mask above lacks it.
            if (node && node->is_directory && !node->unlisted) show_node(std::move(node), Source::tree);
        }
    }
    if (_source != Source::search && !_viewing_import) put_resting_status(done_status_maker(*tree, tree->scan_incomplete));
    notify(changes);
}

// ---------------------------------------------------------------- search

std::optional<ListingTicket> DiskModel::begin_search(const std::string& keyword) {
    _keyword = keyword;
    _hits.clear();
    // The chart and the listed folder stay: the search is of that folder.
    const ListingTicket ticket = new_listing();
    // Switches the rows to the hits while the node stays. With no folder open there is nothing to
    // search, and the page shows an empty result.
    _source = Source::search;
    if (!_folder) {
        _searching = false;
        put_resting_status([keyword] { return disk_texts::search_none(keyword); });
        notify(kListing | kStatus);
        return std::nullopt;
    }
    _searching = true;
    put_status(disk_texts::searching(keyword));
    notify(kListing | kStatus);
    return ticket;
}

bool DiskModel::add_search_hits(const ListingTicket& ticket, std::vector<SearchHit> hits) {
    // False tells the sender that its search is over; an empty batch is still accepted, but causes
    // no notification.
    if (!_searching || !is_current(ticket)) return false;
    if (hits.empty()) return true;
    _hits.insert(_hits.end(), std::make_move_iterator(hits.begin()), std::make_move_iterator(hits.end()));
    notify(kSearch);
    return true;
}

void DiskModel::finish_search(const ListingTicket& ticket, const std::string& error) {
    if (!_searching || !is_current(ticket)) return;
    _searching = false;
    // Hits that arrived before the error stay in the list; only the status tells of the failure.
    if (!error.empty())
        put_status(disk_texts::search_failed(error));
    else if (_hits.empty())
        put_resting_status([keyword = _keyword] { return disk_texts::search_none(keyword); });
    else
        put_resting_status([found = _hits.size()] { return disk_texts::search_done(found); });
    notify(kStatus);
}

void DiskModel::stop_search() {
    if (!_searching) return;
    // Batches still on their way carry the old ticket and are refused from here on, while the hits
    // already shown remain.
    new_listing();
    _searching = false;
    put_resting_status([found = _hits.size()] { return disk_texts::search_stopped(found); });
    notify(kStatus);
}

// ---------------------------------------------------------------- file actions

std::string DiskModel::file_actions_refusal() const {
    return file_actions_allowed() ? std::string() : disk_texts::import_actions_refused();
}

bool DiskModel::file_actions_allowed() const {
    // Paths of an imported tree do not belong to this disk, so actions on them are refused.
    // Without an open drive there is no tree to object.
    if (_viewing_import) return false;
    if (!_drive) return true;
    const HeldTree* tree = tree_of(*_drive);
    return !tree || !tree->imported;
}

ActionTicket DiskModel::begin_action(const std::string& path, FileActionKind kind) {
    ActionTicket ticket{++_next_id, _drive.value_or(std::string()), path, kind};
    _actions.push_back(ticket);
    return ticket;
}

void DiskModel::remove_from_listing(const std::string& path) {
    if (_source == Source::search) {
        // Removing a folder also takes out the hits below it, not just the one with its exact
        // path.
        std::erase_if(_hits, [&](const SearchHit& hit) { return inside(hit.path, path); });
        return;
    }
    if (!_node) return;
    if (_source == Source::disk) {
        // A folder read from disk is no drive tree: take the row out here.
        quiva::remove_and_shrink(_node, path, _rules);
    }
    // For a tree listing this is the only step needed, because finish_action has already edited
    // the drive's tree.
    recount_share_total();
}

std::optional<ListingTicket> DiskModel::finish_action(const ActionTicket& ticket, bool ok, const std::string& message) {
    // The action leaves the pending list whether it worked or not; after a failure nothing else
    // changes, and the message is not used here.
    std::erase_if(_actions, [&](const ActionTicket& a) { return a.id == ticket.id; });
    if (!ok) return std::nullopt;
    if (HeldTree* tree = tree_slot(ticket.drive)) {
        // The arguments are reversed on purpose: this asks whether the scanned root lay in the
        // removed path. If "/data" is the root and "/data" was removed, no tree is left to shrink.
        if (inside(tree->root->path(), ticket.path)) {
            _trees.erase(ticket.drive);  // the scanned folder itself went
        } else {
            quiva::remove_and_shrink(tree->root, ticket.path, _rules);
        }
    }
    // The imported tree shown now is not where the path was.
    if (!_viewing_import) remove_from_listing(ticket.path);
    put_status(message);
    notify(kTrees | kListing | kStatus);
    // The listed folder went with it (the user went into it meanwhile).
    if (_source != Source::search && _folder && _drive == ticket.drive && inside(*_folder, ticket.path))
        return relist();
    return std::nullopt;
}

// Brings the page in line with a delete that was stopped halfway. What is left of the folder comes
// in as a small tree, or null when it is not known. The model updates what it can from that and
// returns the work left to the caller: rows to check on disk, or a folder to list again.
StoppedDeleteFollowUp DiskModel::finish_stopped_delete(const ActionTicket& ticket, const quiva::FileInfoPtr& remains,
                                                   const std::string& message) {
    std::erase_if(_actions, [&](const ActionTicket& a) { return a.id == ticket.id; });
    StoppedDeleteFollowUp follow_up;
    unsigned changes = kStatus;
    if (remains) {
        if (HeldTree* tree = tree_slot(ticket.drive)) {
            keep_only_remains(tree->root, ticket.path, remains);
            changes |= kTrees;
        }
    }
    const bool here = _folder && _drive == ticket.drive && !_viewing_import;
    if (here && _source == Source::search) {
        // The hits do not say which files are already gone, so those inside the path are handed
        // back to be checked; drop_gone_rows then takes the result.
        RowCheck check{ticket.drive, {}};
        for (const SearchHit& hit : _hits)
            if (inside(hit.path, ticket.path)) check.paths.push_back(hit.path);
        if (!check.paths.empty()) follow_up.rows = std::move(check);
    } else if (here && _source == Source::tree && remains && *_folder != ticket.path && inside(*_folder, ticket.path)) {
        // Below the stopped folder: what is left of it, from the tree.
        follow_up.listing = relist();
    } else if (remains && _source == Source::tree && _node && !_viewing_import) {
        // The stopped folder or one above it: new rows or sizes.
        quiva::FileInfoPtr node = _node;
        // Showing the same node again sorts its rows if they are not in arena order and recounts
        // the share total after the edit above.
        show_node(std::move(node), Source::tree);
        changes |= kListing;
    } else if (here && _source == Source::disk && (inside(*_folder, ticket.path) || inside(ticket.path, *_folder))) {
        // Read from disk, it is read again.
        follow_up.listing = relist();
    }
    // Set after show_node and relist so that the message is the last word; the relist ticket keeps
    // it when the listing arrives.
    put_status(message);
    notify(changes);
    return follow_up;
}

void DiskModel::drop_gone_rows(const std::string& drive, const std::vector<std::string>& gone) {
    if (_source != Source::search || _drive != drive || gone.empty()) return;
    // The views point into the caller's list, which outlives this call.
    const std::set<std::string_view> went(gone.begin(), gone.end());
    const std::size_t before = _hits.size();
    std::erase_if(_hits, [&](const SearchHit& hit) { return went.contains(hit.path); });
    if (_hits.size() != before) notify(kListing);
}
