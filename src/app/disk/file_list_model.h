#pragma once

#include "app/disk/disk_model.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class StampReader;

// The browser's list as Qt sees it: the rows of the disk model's listing (the
// listed folder's children, largest first) or its search matches. Cells are
// made when the view asks for them; modification times are read on a worker
// for the rows shown, so a folder of any size lists at once.
// A share bar and its percentage, rounded as printf rounds ("6.2%" for 1/16).
QString share_text(std::uint64_t size, std::uint64_t total);

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PathRole = Qt::UserRole;             // QByteArray, exact bytes
    static constexpr int IsDirectoryRole = Qt::UserRole + 1;  // bool

    explicit FileListModel(const DiskModel& disk, QObject* parent = nullptr);
    ~FileListModel() override;

    // Takes the model's rows anew.
    void reload();
    // Takes the search rows the model appended since.
    void take_appended();

    bool is_search() const { return _search; }
    std::string path_at(int row) const;
    bool is_directory_at(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static constexpr std::int64_t unread = std::numeric_limits<std::int64_t>::min() + 1;
    static constexpr std::int64_t asked = unread + 1;

    QVariant tree_cell(int row, int column) const;
    QVariant search_cell(int row, int column) const;
    QString modification_text(int row) const;
    void stamp_read(quint64 generation, int row, qint64 stamp);

    const DiskModel& _disk;
    StampReader* _stamps_reader;
    bool _search = false;
    int _rows = 0;
    quint64 _generation = 0;
    mutable std::vector<std::int64_t> _stamps;
};
