#include "app/disk/file_list_model.h"

#include "app/disk/disk_texts.h"
#include "app/disk/display_name.h"
#include "app/disk/stamp_reader.h"
#include "engines/scan/format_size.h"
#include "widgets/theme.h"

#include <QColor>
#include <QDateTime>

#include <algorithm>
#include <cstdio>

namespace {

QString size_text(std::uint64_t bytes) { return QString::fromStdString(quiva::format_size(bytes)); }

QString kind_prefix(bool is_directory) { return is_directory ? QStringLiteral("📁 ") : QStringLiteral("📄 "); }

// Text from the last dot on, when something other than a dot comes before it.
std::string extension_of(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    if (name.find_first_not_of('.') >= dot) return {};
    return name.substr(dot);
}

}  // namespace

// The share of `size` in `total` as a twelve-block bar and a percentage, the
// percentage rounded as printf rounds; empty for 0 bytes.
QString share_text(std::uint64_t size, std::uint64_t total) {
    if (total == 0 || size == 0) return {};
    const double percent = double(size) / double(total) * 100;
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
    ++_generation;
    _stamps_reader->drop_pending();
    _search = _disk.source() == DiskModel::Source::search;
    _rows = int(_disk.row_count());
    _stamps.assign(std::size_t(_rows), unread);
    endResetModel();
}

void FileListModel::take_appended() {
    const int now = int(_disk.row_count());
    if (!_search || now <= _rows) return;
    beginInsertRows({}, _rows, now - 1);
    _rows = now;
    _stamps.resize(std::size_t(_rows), unread);
    endInsertRows();
}

std::string FileListModel::path_at(int row) const {
    if (row < 0 || row >= _rows) return {};
    return _disk.row_path(std::size_t(row));
}

bool FileListModel::is_directory_at(int row) const {
    if (row < 0 || row >= _rows) return false;
    if (_search) return _disk.search_hits()[std::size_t(row)].is_directory;
    return _disk.row(std::size_t(row)).is_directory;
}

int FileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _rows; }

int FileListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return _search ? 5 : 4;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const listing[] = {"名称", "大小", "占比", "修改时间"};
    static const char* const search[] = {"名称", "大小", "类型", "所在文件夹", "修改时间"};
    if (section < 0 || section >= columnCount()) return {};
    if (section == 1 && !_search && _disk.size_mode() == SizeMode::usage) return QStringLiteral("占用空间");
    return QString::fromUtf8(_search ? search[section] : listing[section]);
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows) return {};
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
            if (index.column() == 1 && !_search && _disk.row(std::size_t(row)).unreadable) {
                const std::string reason = _disk.unreadable_reason(std::size_t(row));
                return QStringLiteral("无法读取此文件夹（%1），其中的内容未计入大小")
                    .arg(reason.empty() ? QStringLiteral("没有权限或已不存在") : QString::fromLocal8Bit(reason.c_str()));
            }
            return {};
        case Qt::ForegroundRole:
            if (!_search && _disk.row(std::size_t(row)).unreadable) return QColor(QStringLiteral("#ff6666"));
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
    const DiskModel::Row node = _disk.row(std::size_t(row));
    const bool known = node.size_known();
    const auto total = _disk.share_total();
    switch (column) {
        case 0:
            return (node.unreadable ? QStringLiteral("⚠ ") : kind_prefix(node.is_directory)) +
                   display_name_of(std::string(node.name));
        case 1:
            if (node.unreadable) return QString::fromStdString(disk_texts::unreadable_cell());
            return known ? size_text(node.size) : QStringLiteral("--");
        case 2: return known && total && !node.unreadable ? share_text(node.size, *total) : QString();
        case 3: return modification_text(row);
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
            if (hit.is_directory) return QStringLiteral("文件夹");
            const std::string ext = extension_of(name);
            return ext.empty() ? QStringLiteral("文件") : display_name_of(ext).toUpper();
        }
        case 3: {
            std::string folder = hit.path.substr(0, hit.name_at);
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
    std::int64_t& stamp = _stamps[std::size_t(row)];
    if (stamp == unread) {
        stamp = asked;
        _stamps_reader->request(_generation, row, path_at(row));
    }
    if (stamp == asked) return {};
    if (stamp == StampReader::kUnreadable) return QStringLiteral("--");
    return QDateTime::fromSecsSinceEpoch(stamp).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

void FileListModel::stamp_read(quint64 generation, int row, qint64 stamp) {
    if (generation != _generation || row < 0 || row >= _rows) return;
    _stamps[std::size_t(row)] = stamp;
    const int column = _search ? 4 : 3;
    emit dataChanged(index(row, column), index(row, column));
}
