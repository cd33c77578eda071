#pragma once

#include "engines/scan/file_info.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// One match of a search, found on the search worker.
struct SearchHit {
    std::string path;      // exact bytes
    std::size_t name_at;   // where the name starts in `path`
    bool is_directory;
    std::uint64_t size;    // files only
};

// The browser's flat list: a tree node's children, largest first, or search
// matches in the order found. Cells are made when the view asks for them, so a
// folder of any size lists at once; modification times are read then too.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PathRole = Qt::UserRole;             // QByteArray, exact bytes
    static constexpr int IsDirectoryRole = Qt::UserRole + 1;  // bool

    explicit FileListModel(QObject* parent = nullptr);

    void clear();
    // Lists `node`'s children. Without folder sizes (a listing read from disk)
    // folders show "--" and no share.
    void show_children(const quiva::FileInfo& node, bool folder_sizes_known = true);
    // Appends search matches; turns the list into a search list if it is not one.
    void append_hits(std::vector<SearchHit> hits);
    // Removes the rows whose path is `path`; shares follow the remaining total.
    int remove_path(const std::string& path);

    bool is_search() const { return _search; }
    std::string path_at(int row) const;
    bool is_directory_at(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static constexpr std::int64_t unread = std::numeric_limits<std::int64_t>::min();
    static constexpr std::int64_t unreadable = unread + 1;

    QVariant tree_cell(int row, int column) const;
    QVariant search_cell(int row, int column) const;
    QString modification_text(int row) const;
    void recount_total();

    bool _search = false;
    bool _folder_sizes_known = true;
    std::vector<quiva::FileInfoPtr> _nodes;
    std::uint64_t _total = 1;
    mutable std::vector<std::int64_t> _stamps;
    std::vector<SearchHit> _hits;
};
