#pragma once

// The disk page's state without Qt: the drives and each one's last tree, the
// current folder and where its listing comes from, the running scan and search,
// and the file actions under way. The page's widgets draw it and forward the
// user's clicks; workers report to it through tickets that name the drive and
// folder they were started for, so a late result lands there or nowhere.
// GUI thread only.

#include "engines/scan/file_info.h"
#include "platform/native_paths.h"
#include "platform/system_stats.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One match of a search, found on the search worker.
struct SearchHit {
    std::string path;     // exact bytes
    std::size_t name_at;  // where the name starts in `path`
    bool is_directory;
    std::uint64_t size;   // files only
};

// A drive's tree: from a scan of this machine, or read from a file (then file
// actions do not apply to it).
struct HeldTree {
    quiva::FileInfoPtr root;
    bool imported = false;
    std::string file = {};  // imported: the file it was read from
};

// Which figure the page shows as an entry's size.
enum class SizeMode {
    length,  // "文件大小": the bytes of the files
    usage,   // "占用空间": the space they take on disk
};

// What a listing or search worker was started for. Stale once the user has
// moved on (another listing, search, scan or drive).
struct ListingTicket {
    std::uint64_t listing = 0;
    std::string drive;
    std::string folder;
    // A listing again after a file action changed the folder: the rows stay
    // until the new ones come, and the action's message stays on the status line.
    bool after_action = false;
};

// Search rows a stopped delete may have taken, to be looked for on disk.
struct RowCheck {
    std::string drive;
    std::vector<std::string> paths;
};

// What a stopped delete leaves to read again on a worker.
struct StoppedDeleteFollowUp {
    std::optional<ListingTicket> listing;
    std::optional<RowCheck> rows;
};

struct ScanTicket {
    std::uint64_t id = 0;
    std::string drive;
    std::string path;
};

// A ready drive as its card shows it, read on a worker.
struct DriveCard {
    std::string drive;
    quiva::DiskUsage usage;
};

// One reading of the drive list; only the newest is shown.
struct DrivesTicket {
    std::uint64_t id = 0;
};

enum class FileActionKind { remove, force_remove, recycle };

struct ActionTicket {
    std::uint64_t id = 0;
    std::string drive;
    std::string path;
    FileActionKind kind = FileActionKind::remove;
};

class DiskModel {
public:
    enum class Source { none, tree, disk, search };
    // What changed, for the view's redraw.
    enum Change : unsigned {
        kDrive = 1,     // drive opened or closed, drive usage
        kListing = 2,   // the list's rows or sizes
        kStatus = 4,
        kScan = 8,      // scan started, progressed or ended
        kSearch = 16,   // search rows appended (only appended)
        kTrees = 32,    // a drive's tree
        kPath = 64,     // the current folder
        kCards = 128,   // the drive cards
        kSizes = 256,   // the same rows with other sizes (the size switch)
    };
    using Listener = std::function<void(unsigned changes)>;

    explicit DiskModel(quiva::PathRules rules = quiva::native_path_rules());
    void set_listener(Listener listener) { _listener = std::move(listener); }

    // --- sizes ---
    // Sizes, shares, the chart and the status line follow the mode; the list
    // orders its rows by the size shown like by any other column.
    void set_size_mode(SizeMode mode);
    SizeMode size_mode() const { return _size_mode; }

    // --- drives ---
    // The ready drives with their usage; the cards are drawn from them.
    DrivesTicket begin_drive_cards() { return {++_cards_reading}; }
    void apply_drive_cards(const DrivesTicket& ticket, std::vector<DriveCard> cards);
    const std::vector<DriveCard>& drive_cards() const { return _cards; }
    // Opens a drive at its root: from its tree when that lists the root,
    // otherwise read from disk (returns the ticket for that listing).
    std::optional<ListingTicket> open_drive(const std::string& drive);
    void close_drive();
    const std::optional<std::string>& drive() const { return _drive; }
    const HeldTree* tree_of(const std::string& drive) const;
    bool has_tree(const std::string& drive) const { return tree_of(drive) != nullptr; }
    void set_tree(const std::string& drive, HeldTree tree);
    // Free bytes of the current drive, read off the GUI thread.
    void set_drive_free(const std::string& drive, std::optional<std::uint64_t> free_bytes);
    std::optional<std::uint64_t> drive_free() const { return _drive_free; }

    // --- the current folder ---
    const std::optional<std::string>& folder() const { return _folder; }
    // Makes `path` the current folder and empties the list; the listing itself
    // follows through list_from_tree or a disk listing with the ticket.
    ListingTicket open_folder(const std::string& path);
    // Lists the ticket's folder from its drive's tree; false when the tree
    // does not list it (then it is read from disk).
    bool list_from_tree(const ListingTicket& ticket);
    // A folder read from disk (null: unreadable); folders in it are unlisted.
    bool apply_disk_listing(const ListingTicket& ticket, quiva::FileInfoPtr node, const std::string& error = {});
    void refresh_status(const std::string& text);
    // The folder above the current one on this drive; absent at the drive's root.
    std::optional<std::string> parent_folder() const;
    // The last component of the current path, for the label.
    Source source() const { return _source; }
    // The listed folder (tree or disk); its children are the rows, largest
    // length first (ties in listing order) whatever the size mode.
    const quiva::FileInfoPtr& listed_node() const { return _node; }
    // Sum of the rows whose size is known; absent when some row's is not (a
    // folder read from disk), so no row gets a share of an unknown total.
    std::optional<std::uint64_t> share_total() const { return _share_total; }
    static bool size_known(const quiva::FileInfo& row) { return !(row.is_directory && row.unlisted); }

    // One row of the listed folder, read straight from the scan's storage while
    // no handle exists for it, so listing a big folder makes none.
    struct Row {
        std::string_view name;
        std::uint64_t size = 0;  // in the size mode: length or allocated space
        bool is_directory = false;
        bool unlisted = false;
        std::optional<std::uint32_t> items;  // files and folders below a folder, when known
        bool unreadable = false;     // a folder that could not be listed
        bool usage_unknown = false;  // allocated space asked for but not recorded
        bool size_known() const { return !(is_directory && unlisted) && !usage_unknown; }
    };
    Row row(std::size_t index) const;
    // The size a row held in the scan's storage shows in `mode` (0 when
    // unknown), as row() gives it; the storage is read-only, so any thread may ask.
    static std::uint64_t stored_size(const quiva::ScanArena& arena, std::uint32_t node, SizeMode mode);
    // Why an unreadable row's folder could not be listed (the system's text);
    // empty when the tree does not say (a file from elsewhere, an edited tree).
    std::string unreadable_reason(std::size_t index) const;
    std::string row_path(std::size_t index) const;

    // The chart's input: the five largest rows of known size in the size mode
    // (ties in listing order), the sum of the other known sizes.
    struct ChartInput {
        std::vector<std::pair<std::string, std::uint64_t>> largest;
        std::uint64_t others = 0;
    };
    ChartInput chart_input() const;

    // --- scan ---
    // For the current folder; absent (with the reason on the status line) when none.
    std::optional<ScanTicket> begin_scan();
    bool scanning() const { return _scan.has_value(); }
    int scan_percent() const { return _import_job ? _import_percent : _scan_percent; }
    void scan_progress(const ScanTicket& ticket, int percent, const std::string& message, double eta);
    // Puts the tree under the ticket's drive (in place of the scanned folder
    // when the drive's tree holds it) and shows it where the user still is.
    void apply_scan(const ScanTicket& ticket, quiva::FileInfoPtr tree);
    void scan_failed(const ScanTicket& ticket, const std::string& message);
    void scan_stopping();
    // The scanner has no scan running: a scan the model still waits for will not report.
    void forget_scan() { _scan.reset(); }

    // --- search ---
    std::optional<ListingTicket> begin_search(const std::string& keyword);
    bool searching() const { return _searching; }
    bool add_search_hits(const ListingTicket& ticket, std::vector<SearchHit> hits);
    void finish_search(const ListingTicket& ticket, const std::string& error);
    // The user's stop: what was found stays listed.
    void stop_search();
    const std::vector<SearchHit>& search_hits() const { return _hits; }
    // The folder the search walks (the chart keeps showing it).
    std::size_t row_count() const;

    // --- scan files ---
    // Reads an exported scan: refused (with the reason on the status line)
    // while a scan or another read runs. The progress is in bytes of the file.
    std::optional<ScanTicket> begin_import(const std::string& file);
    bool importing() const { return _import_job.has_value(); }
    void import_progress(const ScanTicket& ticket, std::uint64_t done, std::uint64_t total);
    // Holds the tree as the imported one and shows it at its root.
    void apply_import(const ScanTicket& ticket, quiva::FileInfoPtr root, bool partial);
    void import_failed(const ScanTicket& ticket, const std::string& message);
    void import_stopping();
    // Shows the imported tree again (its card).
    bool open_import();
    const HeldTree* imported_tree() const { return _import.root ? &_import : nullptr; }
    // Whether the page shows the imported tree: its paths are another machine's.
    bool viewing_import() const { return _viewing_import; }

    // --- file actions ---
    ActionTicket begin_action(const std::string& path, FileActionKind kind);
    // A success takes the path out of its drive's tree (every folder above it
    // shrinks by its size), out of the listed folder and out of search rows.
    // Returns the listing to make again when the listed folder lay inside the path.
    std::optional<ListingTicket> finish_action(const ActionTicket& ticket, bool ok, const std::string& message);
    // A delete the user stopped: the ticket's folder in its drive's tree takes
    // `remains` (what is left, counted on disk; null when no count was made) and
    // every folder above it drops by what went. A folder listed from disk that
    // the delete touched is to be read again, and search rows inside it looked for.
    StoppedDeleteFollowUp finish_stopped_delete(const ActionTicket& ticket, const quiva::FileInfoPtr& remains,
                                                const std::string& message);
    // Search rows on `drive` found gone after a stopped delete leave the list.
    void drop_gone_rows(const std::string& drive, const std::vector<std::string>& gone);
    const std::vector<ActionTicket>& pending_actions() const { return _actions; }
    bool file_actions_allowed() const;
    // Why file actions are off here; empty when they are allowed.
    std::string file_actions_refusal() const;

    // --- status line ---
    using StatusMaker = std::function<std::string()>;
    const std::string& status() const { return _status; }
    void set_status(std::string text);
    // A state the page rests in (a folder, a finished scan or search): its
    // text is made again when the language changes.
    void set_resting_status(StatusMaker make);
    void restate_status();
    // The listed folder's own status text ("当前目录: …").
    std::string listing_status() const;

    const quiva::PathRules& rules() const { return _rules; }

private:
    void notify(unsigned changes);
    ListingTicket new_listing();
    // The listed folder again, its rows kept until the new ones come.
    ListingTicket relist();
    bool is_current(const ListingTicket& ticket) const;
    void show_node(quiva::FileInfoPtr node, Source source);
    void recount_share_total();
    bool inside(const std::string& path, const std::string& folder) const;
    HeldTree* tree_slot(const std::string& drive);
    void remove_from_listing(const std::string& path);
    // Whether a scan or file read runs (the status line then says which).
    bool job_running();
    // No rows and no listing or search pending (a scan or file read replaces them).
    void drop_listing();
    // A scan's or file read's progress and failure; nothing for another job's ticket.
    void job_progress(const std::optional<ScanTicket>& job, const ScanTicket& ticket, int& percent_slot, int percent,
                      std::string status);
    void job_failed(std::optional<ScanTicket>& job, const ScanTicket& ticket, const std::string& message,
                    unsigned changes);
    StatusMaker done_status_maker(const quiva::FileInfo& root, bool cut_short) const;
    void put_status(std::string text);
    void put_resting_status(StatusMaker make);
    std::uint64_t shown_size(const quiva::FileInfo& node) const;

    quiva::PathRules _rules;
    Listener _listener;

    std::map<std::string, HeldTree> _trees;
    std::vector<DriveCard> _cards;
    std::uint64_t _cards_reading = 0;
    std::optional<std::string> _drive;
    std::optional<std::uint64_t> _drive_free;
    std::optional<std::string> _folder;

    std::uint64_t _listing = 0;
    Source _source = Source::none;
    quiva::FileInfoPtr _node;
    std::optional<std::uint64_t> _share_total;
    std::string _row_prefix;
    SizeMode _size_mode = SizeMode::length;

    std::optional<ScanTicket> _scan;
    std::uint64_t _next_id = 0;
    int _scan_percent = 0;

    bool _searching = false;
    std::string _keyword;
    std::vector<SearchHit> _hits;

    HeldTree _import;
    bool _viewing_import = false;
    std::optional<ScanTicket> _import_job;
    int _import_percent = 0;

    std::vector<ActionTicket> _actions;
    std::string _status;
    StatusMaker _status_maker;
};
