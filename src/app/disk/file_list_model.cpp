#include "app/disk/file_list_model.h"

#include "app/disk/disk_fs_queries.h"
#include "app/disk/display_name.h"
#include "app/disk/file_list_rows.h"
#include "engines/scan/format_size.h"
#include "widgets/theme.h"

#include <QDateTime>

#include <algorithm>

namespace {

QString size_text(std::uint64_t bytes) { return QString::fromStdString(quiva::format_size(bytes)); }

QString kind_prefix(bool is_directory) { return is_directory ? QStringLiteral("📁 ") : QStringLiteral("📄 "); }

// The share of `size` in `total` as a twelve-block bar and a percentage; empty for 0 bytes.
QString share_text(std::uint64_t size, std::uint64_t total) {
    if (total == 0 || size == 0) return {};
    const double percent = double(size) / double(total) * 100;
    const int full = std::clamp(int(12 * percent / 100), 0, 12);
    const QString bar = QString(full, QChar(0x2588)) + QString(12 - full, QChar(0x2591));
    return QStringLiteral("%1 %2%").arg(bar, QString::number(percent, 'f', 1));
}

// Text from the last dot on, when something other than a dot comes before it.
std::string extension_of(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    if (name.find_first_not_of('.') >= dot) return {};
    return name.substr(dot);
}

}  // namespace

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

void FileListModel::clear() {
    beginResetModel();
    _search = false;
    _nodes.clear();
    _stamps.clear();
    _hits.clear();
    _total = 1;
    endResetModel();
}

void FileListModel::show_children(const quiva::FileInfo& node, bool folder_sizes_known) {
    beginResetModel();
    _search = false;
    _folder_sizes_known = folder_sizes_known;
    _hits.clear();
    _nodes = quiva::children_largest_first(node);
    _stamps.assign(_nodes.size(), unread);
    recount_total();
    endResetModel();
}

void FileListModel::append_hits(std::vector<SearchHit> hits) {
    if (!_search) {
        beginResetModel();
        _search = true;
        _nodes.clear();
        _stamps.clear();
        _hits.clear();
        endResetModel();
    }
    if (hits.empty()) return;
    const int first = int(_hits.size());
    beginInsertRows({}, first, first + int(hits.size()) - 1);
    _hits.insert(_hits.end(), std::make_move_iterator(hits.begin()), std::make_move_iterator(hits.end()));
    endInsertRows();
}

int FileListModel::remove_path(const std::string& path) {
    int removed = 0;
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (path_at(row) != path) continue;
        beginRemoveRows({}, row, row);
        if (_search) {
            _hits.erase(_hits.begin() + row);
        } else {
            _nodes.erase(_nodes.begin() + row);
            _stamps.erase(_stamps.begin() + row);
        }
        endRemoveRows();
        ++removed;
    }
    if (removed > 0 && !_search && !_nodes.empty()) {
        recount_total();
        emit dataChanged(index(0, 2), index(rowCount() - 1, 2));
    }
    return removed;
}

void FileListModel::recount_total() {
    std::uint64_t total = 0;
    for (const auto& node : _nodes) total += node->size;
    _total = total == 0 ? 1 : total;
}

std::string FileListModel::path_at(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    return _search ? _hits[std::size_t(row)].path : _nodes[std::size_t(row)]->path();
}

bool FileListModel::is_directory_at(int row) const {
    if (row < 0 || row >= rowCount()) return false;
    return _search ? _hits[std::size_t(row)].is_directory : _nodes[std::size_t(row)]->is_directory;
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return int(_search ? _hits.size() : _nodes.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const titles[] = {"名称", "大小", "占比", "修改时间"};
    if (section < 0 || section > 3) return {};
    return QString::fromUtf8(titles[section]);
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int row = index.row();
    switch (role) {
        case Qt::DisplayRole:
            return _search ? search_cell(row, index.column()) : tree_cell(row, index.column());
        case PathRole:
            if (index.column() == 0) return QByteArray::fromStdString(path_at(row));
            return {};
        case IsDirectoryRole:
            if (index.column() == 0) return is_directory_at(row);
            return {};
        case Qt::ToolTipRole:
            // Rows with the same name (search results) differ by their folder.
            if (index.column() == 0) return display_name_of(path_at(row));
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
    const quiva::FileInfo& node = *_nodes[std::size_t(row)];
    const bool size_known = _folder_sizes_known || !node.is_directory;
    switch (column) {
        case 0: return kind_prefix(node.is_directory) + display_name_of(node.name());
        case 1: return size_known ? size_text(node.size) : QStringLiteral("--");
        case 2: return size_known ? share_text(node.size, _total) : QString();
        case 3: return modification_text(row);
        default: return {};
    }
}

QVariant FileListModel::search_cell(int row, int column) const {
    const SearchHit& hit = _hits[std::size_t(row)];
    const std::string name = hit.path.substr(hit.name_at);
    switch (column) {
        case 0: return kind_prefix(hit.is_directory) + display_name_of(name);
        case 1: return hit.is_directory ? QStringLiteral("--") : size_text(hit.size);
        case 2: {
            if (hit.is_directory) return QStringLiteral("文件夹");
            const std::string ext = extension_of(name);
            return ext.empty() ? QStringLiteral("文件") : display_name_of(ext).toUpper();
        }
        case 3: return QString();
        default: return {};
    }
}

QString FileListModel::modification_text(int row) const {
    std::int64_t& stamp = _stamps[std::size_t(row)];
    if (stamp == unread) stamp = quiva::modification_time(_nodes[std::size_t(row)]->path()).value_or(unreadable);
    if (stamp == unreadable) return QStringLiteral("--");
    return QDateTime::fromSecsSinceEpoch(stamp).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
