/*
 * Presents a disk listing, or the matches of a search, to Qt as a table whose cells are formatted
 * on request. Row numbers from Qt are shown rows; base_row() turns them into the listing rows that
 * DiskModel and _stamps use, and shown_row() turns them back. Ordering moves no data:
 * start_ordering() gets a permutation, here or on a worker, and apply_order() puts it in place.
 * Orders and file times can arrive late, so they carry _order_request or _generation and are
 * dropped once that number has moved on. Search rows are never reordered, so there both row
 * numbers are equal.
 */
#include "app/disk/file_list_model.h"

#include "app/disk/disk_texts.h"
#include "app/disk/disk_fs_queries.h"
#include "app/disk/display_name.h"
#include "app/disk/stamp_reader.h"
#include "engines/browse/row_order.h"
#include "engines/scan/scan_arena.h"
#include "engines/scan/format_size.h"
#include "widgets/theme.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <cstdio>

namespace {

QString size_text(std::uint64_t bytes) { return QString::fromStdString(quiva::format_size(bytes)); }

QString kind_prefix(bool is_directory) { return is_directory ? QStringLiteral("📁 ") : QStringLiteral("📄 "); }

// Which listing column orders by which key; the share orders as the size does.
quiva::RowKeys::Column key_of(int column) {
    // These are the listing's column numbers. In search results column 3 is the folder and column
    // 4 the time, so sort(), sizes_changed() and reload() rule out a search before ordering
    // anything.
    switch (column) {
        case 0: return quiva::RowKeys::Column::name;
        case 3: return quiva::RowKeys::Column::modified;
        case FileListModel::kItemsColumn: return quiva::RowKeys::Column::items;
        default: return quiva::RowKeys::Column::size;
    }
}

// Text from the last dot on, when something other than a dot comes before it.
std::string extension_of(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    // In ".bashrc" the first other character is at 1 and the last dot at 0, so there is no
    // extension; "a.tar.gz" gives ".gz". A name made of dots alone finds npos and gives none
    // either.
    if (name.find_first_not_of('.') >= dot) return {};
    return name.substr(dot);
}

}  // namespace

// The share of `size` in `total` as a twelve-block bar and a percentage, the
// percentage rounded as printf rounds; empty for 0 bytes.
QString share_text(std::uint64_t size, std::uint64_t total) {
    if (total == 0 || size == 0) return {};
    const double percent = double(size) / double(total) * 100;
    // Blocks are cut down, not rounded: 1 of 16 is 6.25 percent, 12 * 6.25 / 100 is 0.75, so no
    // block is filled. The clamp keeps both block counts from going negative if size is larger
    // than total.
    const int full = std::clamp(int(12 * percent / 100), 0, 12);
    const QString bar = QString(full, QChar(0x2588)) + QString(12 - full, QChar(0x2591));
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", percent);
    return QStringLiteral("%1 %2%").arg(bar, QString::fromLatin1(number));
}

FileListModel::FileListModel(const DiskModel& disk, QObject* parent)
    : QAbstractTableModel(parent), _disk(disk), _stamps_reader(new StampReader(this)) {
    connect(_stamps_reader, &StampReader::read, this, &FileListModel::stamp_read);
}

FileListModel::~FileListModel() = default;

void FileListModel::reload() {
    beginResetModel();
    // Times still on their way for the old rows carry the old number, so stamp_read() ignores
    // them.
    ++_generation;
    _stamps_reader->drop_pending();
    _search = _disk.source() == DiskModel::Source::search;
    _rows = int(_disk.row_count());
    _stamps.assign(std::size_t(_rows), unread);
    // The old permutation points into the old rows. While both vectors are empty, base_row() and
    // shown_row() return the row they are given.
    _order.clear();
    _shown_at.clear();
    _ordering_stop.request_stop();
    // A worker that has finished may already have queued its result, which a stop request cannot
    // call back; the new number makes apply_order() drop it.
    ++_order_request;
    _ordering = false;
    // The reset has to end before start_ordering() runs, because a small folder is ordered at once
    // and emits layout signals of its own.
    endResetModel();
    // A new listing comes largest first; the user's chosen order is made again.
    if (!_search && !listing_order_chosen()) start_ordering();
}

void FileListModel::sizes_changed() {
    if (_search) return;  // search rows show lengths
    // The heading of this column also depends on the size mode, see headerData().
    emit headerDataChanged(Qt::Horizontal, 1, 1);
    if (_rows > 0) emit dataChanged(index(0, 1), index(_rows - 1, 2), {Qt::DisplayRole});
    // A listing ordered by share comes here too, since key_of() maps that column to the size.
    if (key_of(_sort_column) == quiva::RowKeys::Column::size) start_ordering();
}

bool FileListModel::listing_order_chosen() const {
    // Descending share counts as well, through key_of(). Under the usage mode the sizes shown are
    // not the lengths the listing is ordered by, so a real ordering is needed.
    return key_of(_sort_column) == quiva::RowKeys::Column::size && _sort_order == Qt::DescendingOrder &&
           _disk.size_mode() == SizeMode::length;
}

void FileListModel::take_appended() {
    const int now = int(_disk.row_count());
    // Handles growth of a search only; a listing, or a count that did not grow, is left as it is.
    if (!_search || now <= _rows) return;
    // Both ends are inclusive: growing from 100 to 130 rows announces rows 100 to 129.
    beginInsertRows({}, _rows, now - 1);
    _rows = now;
    _stamps.resize(std::size_t(_rows), unread);
    endInsertRows();
}

std::string FileListModel::path_at(int row) const {
    if (row < 0 || row >= _rows) return {};
    return _disk.row_path(base_row(row));
}

bool FileListModel::is_directory_at(int row) const {
    if (row < 0 || row >= _rows) return false;
    // Search has no permutation, so the shown row is the index of the hit.
    if (_search) return _disk.search_hits()[std::size_t(row)].is_directory;
    return _disk.row(base_row(row)).is_directory;
}

void FileListModel::sort(int column, Qt::SortOrder order) {
    // Search rows stay in the order they were found.
    if (_search || column < 0 || column >= columnCount()) return;
    _sort_column = column;
    _sort_order = order;
    start_ordering();
}

void FileListModel::start_ordering() {
    // A new request replaces the one before it, even if a worker is still busy with that one.
    _ordering_stop.request_stop();
    const quint64 request = ++_order_request;
    const bool descending = _sort_order == Qt::DescendingOrder;
    const auto column = key_of(_sort_column);
    const std::size_t rows = std::size_t(_rows);
    if (listing_order_chosen()) {
        // The listing's own order: nothing to sort.
        _ordering = false;
        // The identity goes through apply_order() like any other order, so the selection moves
        // back from the previous order and ordered() is emitted. Just clearing the vectors would
        // do neither.
        std::vector<std::uint32_t> identity(rows);
        std::iota(identity.begin(), identity.end(), 0u);
        apply_order(request, std::move(identity));
        return;
    }
    // What the worker reads: copies made here, or the scan's storage, which no
    // longer changes; never the tree the GUI thread edits.
    struct Input {
        quiva::RowKeys keys;
        std::vector<std::string> names;
        std::vector<std::string> paths;
        std::shared_ptr<const quiva::ScanArena> arena;
        std::uint32_t first = 0;
        SizeMode mode = SizeMode::length;
    };
    // Shared, so that passing the job to the worker copies no vectors and the names stay alive as
    // long as the keys made from them.
    auto input = std::make_shared<Input>();
    input->keys.column = column;
    input->mode = _disk.size_mode();
    const quiva::FileInfoPtr& node = _disk.listed_node();
    // Children held only in the arena can be read by the worker itself, so their names and sizes
    // are not copied here. Row i is then taken as arena node first + i, which relies on the
    // listing having the same order as the stored children.
    if (node && node->children.only_in_arena()) {
        input->arena = node->children.shared_arena();
        input->first = input->arena->node(node->children.arena_node()).first_child;
    }
    const bool from_storage = input->arena != nullptr;
    switch (column) {
        case quiva::RowKeys::Column::name:
            if (from_storage) break;
            input->names.reserve(rows);
            for (std::size_t i = 0; i < rows; ++i) input->names.emplace_back(_disk.row(i).name);
            break;
        case quiva::RowKeys::Column::size:
            if (from_storage) break;
            input->keys.sizes.reserve(rows);
            for (std::size_t i = 0; i < rows; ++i) input->keys.sizes.push_back(_disk.row(i).size);
            break;
        // Counts are copied from the rows for either kind of storage; an unknown count becomes
        // nullopt, not 0.
        case quiva::RowKeys::Column::items:
            input->keys.numbers.reserve(rows);
            for (std::size_t i = 0; i < rows; ++i) {
                const auto items = _disk.row(i).items;
                input->keys.numbers.push_back(items ? std::optional<std::int64_t>(*items) : std::nullopt);
            }
            break;
        case quiva::RowKeys::Column::modified:
            input->paths.reserve(rows);
            for (std::size_t i = 0; i < rows; ++i) input->paths.push_back(_disk.row_path(i));
            break;
    }
    // May run on either thread, so it uses only what it captured and no member of the model.
    auto order_of = [input, rows, descending](const std::stop_token& stop) {
        quiva::RowKeys& keys = input->keys;
        const quiva::ScanArena* arena = input->arena.get();
        if (keys.column == quiva::RowKeys::Column::name) {
            keys.names.reserve(rows);
            for (std::size_t i = 0; i < rows; ++i) {
                if (arena)
                    keys.names.push_back(arena->name(arena->node(input->first + std::uint32_t(i)).name_ref()));
                else
                    keys.names.push_back(input->names[i]);
            }
        } else if (keys.column == quiva::RowKeys::Column::size && arena) {
            keys.sizes.reserve(rows);
            for (std::size_t i = 0; i < rows; ++i)
                keys.sizes.push_back(DiskModel::stored_size(*arena, input->first + std::uint32_t(i), input->mode));
        } else if (keys.column == quiva::RowKeys::Column::modified) {
            keys.numbers.reserve(rows);
            for (const std::string& path : input->paths) {
                // Looked at between files, so that a replaced request does not go on reading times
                // for a whole big folder. The empty result is not applied, as the worker checks
                // the token again before posting.
                if (stop.stop_requested()) return std::vector<std::uint32_t>();
                keys.numbers.push_back(quiva::modification_time(path));
            }
        }
        return quiva::order_rows(keys, descending);
    };
    // Times have to be read for every row, so that order goes to the worker at any row count. The
    // other keys are sorted right here for up to 5000 rows and on the worker from 5001.
    if (column != quiva::RowKeys::Column::modified && _rows <= kRowsOrderedHere) {
        // A worker replaced by this call may have left the flag set, and its own result will be
        // dropped without clearing it.
        _ordering = false;
        apply_order(request, order_of(std::stop_token()));
        return;
    }
    _ordering = true;
    FileListModel* self = this;
    _ordering_stop = _jobs.start([self, request, order_of = std::move(order_of)](std::stop_token stop) {
        std::vector<std::uint32_t> order = order_of(stop);
        // A stop that comes after this check is caught by the request number in apply_order().
        if (stop.stop_requested()) return;
        // The model joins this thread before it goes, so it is alive while this posts.
        QMetaObject::invokeMethod(
            self, [self, request, order = std::move(order)]() mutable { self->apply_order(request, std::move(order)); },
            Qt::QueuedConnection);
    });
}

void FileListModel::apply_order(quint64 request, std::vector<std::uint32_t> order) {
    // The length is checked too, because the loops below use the order's entries as indexes and
    // count on one for each row.
    if (request != _order_request || order.size() != std::size_t(_rows)) return;
    _ordering = false;
    // Views may store their state as persistent indexes in answer to this signal, so the list of
    // those is read only after it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::uint32_t> shown_at(order.size());
    // This builds the inverse: order {2, 0, 1} gives shown_at {1, 2, 0}, so listing row 2 is shown
    // at row 0.
    for (std::size_t r = 0; r < order.size(); ++r) shown_at[order[r]] = std::uint32_t(r);
    // Selection and the current row follow their rows to their new places.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.push_back(this->index(int(shown_at[base_row(index.row())]), index.column()));
    // Replaced only now, since the loop above needs the old _order to turn the old shown rows into
    // listing rows.
    _order = std::move(order);
    _shown_at = std::move(shown_at);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit ordered();
}

int FileListModel::find_name(const QString& prefix, int from) const {
    if (_rows == 0 || prefix.isEmpty()) return -1;
    // A start past the end begins at the top, so a caller on the last row can simply pass the next
    // number.
    from = from < 0 || from >= _rows ? 0 : from;
    for (int k = 0; k < _rows; ++k) {
        // Every row is tried once: with 5 rows and from = 3 the order is 3, 4, 0, 1, 2.
        const int row = (from + k) % _rows;
        const std::size_t base = base_row(row);
        const std::string name = _search ? _disk.search_hits()[base].path.substr(_disk.search_hits()[base].name_at)
                                         : std::string(_disk.row(base).name);
        if (display_name_of(name).startsWith(prefix, Qt::CaseInsensitive)) return row;
    }
    return -1;
}

int FileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _rows; }

int FileListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return 5;
}

void FileListModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    // Without rows there is no last cell to name, so nothing is sent.
    if (_rows > 0) emit dataChanged(index(0, 0), index(_rows - 1, columnCount() - 1), {Qt::DisplayRole, Qt::ToolTipRole});
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // QT_TR_NOOP only marks the texts; tr() below looks them up on each call, so a change of
    // language needs no new table.
    static const char* const listing[] = {QT_TR_NOOP("名称"), QT_TR_NOOP("大小"), QT_TR_NOOP("占比"),
                                          QT_TR_NOOP("修改时间"), QT_TR_NOOP("项目")};
    static const char* const search[] = {QT_TR_NOOP("名称"), QT_TR_NOOP("大小"), QT_TR_NOOP("类型"),
                                         QT_TR_NOOP("所在文件夹"), QT_TR_NOOP("修改时间")};
    if (section < 0 || section >= columnCount()) return {};
    if (section == 1 && !_search && _disk.size_mode() == SizeMode::usage) return tr("占用空间");
    return tr(_search ? search[section] : listing[section]);
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows) return {};
    const int row = index.row();
    switch (role) {
        case Qt::DisplayRole:
            return _search ? search_cell(row, index.column()) : tree_cell(row, index.column());
        case PathRole:
            // Handed out as bytes because a path need not be valid text, and a trip through
            // QString could change it.
            if (index.column() == 0) return QByteArray::fromStdString(path_at(row));
            return {};
        case IsDirectoryRole:
            if (index.column() == 0) return is_directory_at(row);
            return {};
        case Qt::ToolTipRole:
            // Rows with the same name (search results) differ by their folder.
            if (index.column() == 0) return display_name_of(path_at(row));
            if (index.column() == 1 && !_search && _disk.row(base_row(row)).unreadable) {
                const std::string reason = _disk.unreadable_reason(base_row(row));
                return tr("无法读取此文件夹（%1），其中的内容未计入大小")
                    .arg(reason.empty() ? tr("没有权限或已不存在") : QString::fromLocal8Bit(reason.c_str()));
            }
            return {};
        case Qt::ForegroundRole:
            if (!_search && _disk.row(base_row(row)).unreadable) return QColor(QStringLiteral("#ff6666"));
            return {};
        case Qt::TextAlignmentRole:
            if (!_search && index.column() == kItemsColumn) return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        case Qt::FontRole:
            // The list's CJK font draws block glyphs full-width; the monospaced one keeps the bar in its column.
            if (index.column() == 2 && !_search) return FONTS["mono"];
            return {};
        default:
            return {};
    }
}

QVariant FileListModel::tree_cell(int row, int column) const {
    const DiskModel::Row node = _disk.row(base_row(row));
    const bool known = node.size_known();
    const auto total = _disk.share_total();
    switch (column) {
        case 0:
            return (node.unreadable ? QStringLiteral("⚠ ") : kind_prefix(node.is_directory)) +
                   display_name_of(std::string(node.name));
        case 1:
            if (node.unreadable) return QString::fromStdString(disk_texts::unreadable_cell());
            return known ? size_text(node.size) : QStringLiteral("--");
        // An unknown size or total leaves the cell empty, and the total is read only after it was
        // found to be there.
        case 2: return known && total && !node.unreadable ? share_text(node.size, *total) : QString();
        case 3: return modification_text(row);
        case kItemsColumn:
            if (!node.is_directory) return QString();
            // A folder whose count is unknown shows "--", which keeps it apart from one with 0
            // items; files show nothing.
            return node.items ? QLocale::system().toString(qulonglong(*node.items)) : QStringLiteral("--");
        default: return {};
    }
}

QVariant FileListModel::search_cell(int row, int column) const {
    const SearchHit& hit = _disk.search_hits()[std::size_t(row)];
    const std::string name = hit.path.substr(hit.name_at);
    switch (column) {
        case 0: return kind_prefix(hit.is_directory) + display_name_of(name);
        case 1: return hit.is_directory ? QStringLiteral("--") : size_text(hit.size);
        case 2: {
            if (hit.is_directory) return tr("文件夹");
            const std::string ext = extension_of(name);
            return ext.empty() ? tr("文件") : display_name_of(ext).toUpper();
        }
        case 3: {
            std::string folder = hit.path.substr(0, hit.name_at);
            // The cut leaves the separator at the end: "/home/a.txt" gives "/home/", shortened to
            // "/home". The root "/" is a single character and stays.
            if (folder.size() > 1) folder.pop_back();
            return display_name_of(folder);
        }
        case 4: return modification_text(row);
        default: return {};
    }
}

QString FileListModel::modification_text(int row) const {
    // The paths of a tree read from a file are another machine's.
    if (_disk.viewing_import()) return {};
    const std::size_t base = base_row(row);
    // Taken by reference so that the marks below are kept; _stamps is mutable because cells are
    // made in const methods.
    std::int64_t& stamp = _stamps[base];
    if (stamp == unread) {
        // Marked before asking, so that further repaints of the cell do not request the same time
        // again. The cell stays empty until stamp_read() stores the answer and has it painted.
        stamp = asked;
        _stamps_reader->request(_generation, int(base), _disk.row_path(base));
    }
    if (stamp == asked) return {};
    if (stamp == StampReader::kUnreadable) return QStringLiteral("--");
    return QDateTime::fromSecsSinceEpoch(stamp).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

void FileListModel::stamp_read(quint64 generation, int base, qint64 stamp) {
    // Within one generation listing rows keep their numbers, as a search only appends, so a
    // matching generation means that base still names the same file.
    if (generation != _generation || base < 0 || base >= _rows) return;
    _stamps[std::size_t(base)] = stamp;
    const int column = _search ? 4 : 3;
    // Looked up on arrival, because the order may have changed since the time was asked for.
    const int row = shown_row(std::size_t(base));
    emit dataChanged(index(row, column), index(row, column));
}
