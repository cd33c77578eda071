#pragma once

#include "app/disk/background_jobs.h"
#include "app/disk/disk_model.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <limits>
#include <stop_token>
#include <string>
#include <vector>

class StampReader;

// The browser's list as Qt sees it: the rows of the disk model's listing (the
// listed folder's children, largest first) or its search matches. Cells are
// made when the view asks for them; modification times are read on a worker
// for the rows shown, so a folder of any size lists at once. A listing can be
// ordered by any column, the size column by the size the size switch shows;
// big folders are ordered on a worker, and the rows keep their selection when
// the order arrives.
// A share bar and its percentage, rounded as printf rounds ("6.2%" for 1/16).
QString share_text(std::uint64_t size, std::uint64_t total);

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PathRole = Qt::UserRole;             // QByteArray, exact bytes
    static constexpr int IsDirectoryRole = Qt::UserRole + 1;  // bool
    static constexpr int kItemsColumn = 4;                    // "项目", listings only
    // Folders with more rows than this are ordered on a worker.
    static constexpr int kRowsOrderedHere = 5000;

    explicit FileListModel(const DiskModel& disk, QObject* parent = nullptr);
    ~FileListModel() override;

    // Takes the model's rows anew.
    void reload();
    // Takes the search rows the model appended since.
    void take_appended();
    // The size switch moved: the same rows show other sizes, and a listing
    // ordered by size is ordered again.
    void sizes_changed();

    // The language changed: headings and worded cells are asked for anew.
    void retranslate();

    bool is_search() const { return _search; }
    std::string path_at(int row) const;
    bool is_directory_at(int row) const;

    // Orders a listing by a column (search rows keep the order found). Takes
    // effect at once for small folders, else when the worker's order arrives.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sort_column() const { return _sort_column; }
    Qt::SortOrder sort_order() const { return _sort_order; }
    // An order is being made on a worker.
    bool ordering() const { return _ordering; }
    // The first row from `from` on (wrapping) whose name, as shown without its
    // 📁/📄 marker, starts with `prefix` ignoring case; -1 when none.
    int find_name(const QString& prefix, int from) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The order asked for by sort() is in place.
    void ordered();

private:
    static constexpr std::int64_t unread = std::numeric_limits<std::int64_t>::min() + 1;
    static constexpr std::int64_t asked = unread + 1;

    QVariant tree_cell(int row, int column) const;
    QVariant search_cell(int row, int column) const;
    QString modification_text(int row) const;
    void stamp_read(quint64 generation, int row, qint64 stamp);
    // The listing row shown at `row`.
    std::size_t base_row(int row) const { return _order.empty() ? std::size_t(row) : _order[std::size_t(row)]; }
    int shown_row(std::size_t base) const { return _shown_at.empty() ? int(base) : int(_shown_at[base]); }
    // Whether the chosen order is the listing's own (largest length first).
    bool listing_order_chosen() const;
    void start_ordering();
    void apply_order(quint64 request, std::vector<std::uint32_t> order);

    const DiskModel& _disk;
    StampReader* _stamps_reader;
    bool _search = false;
    int _rows = 0;
    quint64 _generation = 0;
    mutable std::vector<std::int64_t> _stamps;  // by listing row

    // Listing rows in shown order and back; both empty for the listing's own
    // order (largest first).
    std::vector<std::uint32_t> _order;
    std::vector<std::uint32_t> _shown_at;
    int _sort_column = 1;
    Qt::SortOrder _sort_order = Qt::DescendingOrder;
    bool _ordering = false;
    quint64 _order_request = 0;  // the newest order asked for; older ones are dropped
    std::stop_source _ordering_stop;
    BackgroundJobs _jobs;  // last member: joined before the rest goes
};
