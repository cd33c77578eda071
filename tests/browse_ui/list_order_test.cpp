/*
 * Checks the order in which a file list shows a folder's rows, and how typing finds a row. A
 * DiskModel holds a tree built by hand or scanned from a fake listing, a FileListModel reads it on
 * reload(), and sort() or a switch of size mode then reorders the rows. Short lists are in order
 * when sort() returns. Lists longer than kRowsOrderedHere are ordered on a worker and announced by
 * the ordered signal, so those tests set up their spy before the call that starts the work.
 * Expected orders build on the listing order, largest first, which also settles ties.
 */
#include "app/disk/disk_model.h"
#include "app/disk/file_list_model.h"
#include "app/disk/file_list_view.h"
#include "engines/browse/row_order.h"
#include "scan/scan_test_support.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace {

using quiva::FileInfoPtr;
using quiva::make_file_info;

// One child of the test drive. An empty items means a count that is not known for a folder and no
// count at all for a file; usage is the space taken and stays unknown unless a test sets it.
struct Entry {
    std::string name;
    std::uint64_t size;
    bool folder;
    std::optional<std::uint32_t> items;
    std::uint64_t usage = quiva::FileInfo::kUnknownUsage;
};

// A drive "/d" whose root holds `entries`, listed largest first as a scan lists it.
FileInfoPtr drive(const std::vector<Entry>& entries) {
    std::vector<FileInfoPtr> children;
    std::uint64_t total = 0;
    for (const Entry& e : entries) {
        auto child = make_file_info(e.name, "/d/" + e.name, e.size, e.folder);
        child->set_items(e.items);
        child->usage = e.usage;
        children.push_back(child);
        total += e.size;
    }
    // The sort has to be stable: entries of equal size keep the order the test wrote them in, and
    // the expected tie orders are read from that.
    std::stable_sort(children.begin(), children.end(), [](auto& a, auto& b) { return a->size > b->size; });
    return make_file_info("d", "/d", total, true, std::move(children));
}

std::vector<std::string> shown(const FileListModel& list) {
    std::vector<std::string> names;
    // Drops the three characters of "/d/", so this works only for lists of the "/d" drive.
    for (int r = 0; r < list.rowCount(); ++r) names.push_back(list.path_at(r).substr(3));
    return names;
}

// A model pair with the drive already listed. disk is declared before list because list is built
// from it. The listener keeps a pointer to this object, so a Listed must stay where it was
// created.
struct Listed {
    DiskModel disk;
    FileListModel list{disk};
    explicit Listed(const std::vector<Entry>& entries) {
        disk.set_tree("/d", {drive(entries)});
        disk.open_drive("/d");
        list.reload();
        // As the page passes the size switch on.
        disk.set_listener([this](unsigned changes) {
            if (changes & DiskModel::kSizes) list.sizes_changed();
        });
    }
};

}  // namespace

TEST(ListOrder, EachColumnOrdersWithTiesInTheirListingOrder) {
    // Equal sizes are there on purpose: A and c9 both have 30, b and a both have 10. The listing
    // order is therefore A, c9, c10, b, a, and the row numbers used before the first sort count on
    // it.
    Listed l({{"b", 10, false, {}},
              {"A", 30, true, 4},
              {"a", 10, true, std::nullopt},
              {"c10", 20, false, {}},
              {"c9", 30, true, 4}});
    EXPECT_EQ(shown(l.list), (std::vector<std::string>{"A", "c9", "c10", "b", "a"}));
    EXPECT_EQ(l.list.headerData(FileListModel::kItemsColumn, Qt::Horizontal).toString(), QStringLiteral("项目"));
    EXPECT_EQ(l.list.data(l.list.index(0, FileListModel::kItemsColumn)).toString(), QStringLiteral("4"));
    EXPECT_EQ(l.list.data(l.list.index(4, FileListModel::kItemsColumn)).toString(), QStringLiteral("--"));
    EXPECT_EQ(l.list.data(l.list.index(2, FileListModel::kItemsColumn)).toString(), QString());  // a file

    // Names compare without regard to case and with digits read as numbers, so c9 comes before
    // c10. "A" and "a" are then equal, and A stays ahead of a even in descending order, because a
    // tie falls back to the listing order instead of being reversed.
    const struct {
        int column;
        Qt::SortOrder order;
        std::vector<std::string> want;
    } cases[] = {
        {0, Qt::AscendingOrder, {"A", "a", "b", "c9", "c10"}},
        {0, Qt::DescendingOrder, {"c10", "c9", "b", "A", "a"}},
        {1, Qt::AscendingOrder, {"b", "a", "c10", "A", "c9"}},
        {2, Qt::DescendingOrder, {"A", "c9", "c10", "b", "a"}},
        {FileListModel::kItemsColumn, Qt::DescendingOrder, {"A", "c9", "c10", "b", "a"}},
        // Files and unknown counts go last in both directions, in listing order.
        {FileListModel::kItemsColumn, Qt::AscendingOrder, {"A", "c9", "c10", "b", "a"}},
    };
    // The sorts run one after another on the same list, so a tie settled by the previous order
    // instead of the listing order would show up here.
    for (const auto& c : cases) {
        l.list.sort(c.column, c.order);
        EXPECT_EQ(shown(l.list), c.want) << c.column << " " << c.order;
    }
}

TEST(ListOrder, ABigFolderIsOrderedOnAWorkerAndKeepsItsSelection) {
    std::vector<Entry> entries;
    const int rows = FileListModel::kRowsOrderedHere + 1000;
    // 7919 is prime, so unless rows is a multiple of it the names are n0 to n(rows-1), once each,
    // in scattered order. The checks on rows 0 and 10 need that. The sizes repeat after 97
    // entries, which gives many ties.
    for (int i = 0; i < rows; ++i) entries.push_back({"n" + std::to_string((i * 7919) % rows), std::uint64_t(i % 97), false, {}});
    Listed l(entries);
    QItemSelectionModel selection(&l.list);
    const int picked = 1234;
    const std::string picked_path = l.list.path_at(picked);
    selection.setCurrentIndex(l.list.index(picked, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    QSignalSpy ordered(&l.list, &FileListModel::ordered);
    l.list.sort(0, Qt::AscendingOrder);
    // The flag is up as soon as sort() returns. The test gets the finished order by letting wait()
    // run the event loop.
    EXPECT_TRUE(l.list.ordering());
    ASSERT_TRUE(ordered.wait(10000));
    EXPECT_FALSE(l.list.ordering());
    EXPECT_EQ(l.list.path_at(0), "/d/n0");
    // Row 10 tells number order from text order: compared as plain text, n10 would come right
    // after n1.
    EXPECT_EQ(l.list.path_at(10), "/d/n10");
    // The row number may change but the path must not: the current index and the selected row have
    // to move with the file they were set on.
    EXPECT_EQ(l.list.path_at(selection.currentIndex().row()), picked_path);
    ASSERT_EQ(selection.selectedRows().size(), 1);
    EXPECT_EQ(l.list.path_at(selection.selectedRows()[0].row()), picked_path);

    // A new listing keeps the chosen column.
    l.disk.open_drive("/d");
    // No sort() is called this time. The reload has to start the worker again with the column and
    // direction chosen before.
    l.list.reload();
    ASSERT_TRUE(ordered.wait(10000));
    EXPECT_EQ(l.list.path_at(10), "/d/n10");
}

TEST(ListOrder, TypingANameSelectsItsRowWithoutTheMarker) {
    Listed l({{"beta", 50, false, {}}, {"Alpha", 40, true, 1}, {"bravo", 30, false, {}}, {"alps", 20, false, {}}});
    FileListView view;
    view.setModel(&l.list);
    view.setCurrentIndex(l.list.index(0, 0));
    const struct {
        const char* keys;
        const char* want;
    } cases[] = {{"al", "Alpha"}, {"alp", "Alpha"}, {"alps", "alps"}, {"BR", "bravo"}};
    for (const auto& c : cases) {
        // Each case starts from beta, so its result does not depend on where the last one ended.
        view.setCurrentIndex(l.list.index(0, 0));
        QTest::keyClicks(&view, QString::fromUtf8(c.keys));
        EXPECT_EQ(l.list.path_at(view.currentIndex().row()), std::string("/d/") + c.want) << c.keys;
        // Keys typed within the input interval add up to one search text. Without this pause "alp"
        // would be taken as the continuation of "al".
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
    }
    // The same letter again steps through the names that start with it.
    view.setCurrentIndex(l.list.index(0, 0));
    // The last pause has ended the previous search, so this b starts a new one after the current
    // row, beta, and finds bravo. The second b follows at once and goes on from there, wrapping
    // round to beta.
    QTest::keyClicks(&view, QStringLiteral("b"));
    EXPECT_EQ(l.list.path_at(view.currentIndex().row()), "/d/bravo");
    QTest::keyClicks(&view, QStringLiteral("b"));
    EXPECT_EQ(l.list.path_at(view.currentIndex().row()), "/d/beta");
}

TEST(ListOrder, AScannedFolderIsOrderedFromTheScansStorage) {
    auto listing = std::make_shared<scan_test::FakeListing>();
    const int rows = FileListModel::kRowsOrderedHere + 500;
    std::vector<std::string> names;
    for (int i = 0; i < rows; ++i) {
        // Upper and lower case are mixed so that an order that minds case would differ. The
        // numbers keep the names distinct, so ties play no part in the expected order.
        names.push_back((i % 3 ? "File" : "file") + std::to_string((i * 7919) % rows));
        listing->dirs["/s"].push_back({names.back(), false, std::uint64_t(i % 10)});
    }
    quiva::ParallelScan scan("/s", 2, scan_test::options_with(listing));
    const quiva::FileInfoPtr root = scan_test::run_scan(scan).tree;
    ASSERT_TRUE(root);
    DiskModel disk;
    FileListModel list(disk);
    disk.set_tree("/s", {root});
    disk.open_drive("/s");
    list.reload();
    // Checked right before sorting: the children must still be held in the arena alone, or the
    // test would exercise the ordering of ordinary nodes instead.
    ASSERT_TRUE(root->children.only_in_arena());
    QSignalSpy ordered(&list, &FileListModel::ordered);
    list.sort(0, Qt::DescendingOrder);
    ASSERT_TRUE(ordered.wait(10000));
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return quiva::compare_names(a, b) > 0; });
    ASSERT_EQ(list.rowCount(), rows);
    // A sample of one row in 97 is compared, which still spreads over the whole list.
    for (int r = 0; r < rows; r += 97) EXPECT_EQ(list.path_at(r), "/s/" + names[std::size_t(r)]) << r;
}

TEST(ListOrder, TheSizeSwitchOrdersByTheSpaceTakenOnAWorkerAndKeepsTheSelection) {
    std::vector<Entry> entries;
    const int rows = FileListModel::kRowsOrderedHere + 1000;
    // Lengths and the space taken in unrelated orders, with ties in both.
    for (int i = 0; i < rows; ++i)
        entries.push_back({"n" + std::to_string(i), std::uint64_t(i % 89), false, {}, std::uint64_t((i * 7919) % 97)});
    Listed l(entries);
    // Taken before the switch, this is the order by length, largest first. It settles ties for the
    // space taken and is the order expected again at the end.
    const std::vector<std::string> listing = shown(l.list);
    std::map<std::string, std::uint64_t> taken;
    for (const Entry& e : entries) taken[e.name] = e.usage;
    // Starts from the listing and sorts stably, so files taking equal space stay in listing order
    // in both directions. As an example of the two orders disagreeing, n1 has length 1 and takes
    // 62, while n2 has length 2 and takes 27.
    auto by_space = [&](bool descending) {
        std::vector<std::string> want = listing;
        std::stable_sort(want.begin(), want.end(), [&](const std::string& a, const std::string& b) {
            return descending ? taken[a] > taken[b] : taken[a] < taken[b];
        });
        return want;
    };

    QItemSelectionModel selection(&l.list);
    const std::string picked = l.list.path_at(321);
    selection.setCurrentIndex(l.list.index(321, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A model reset would make the selection model drop its selection, so the new order must reach
    // the views without one.
    QSignalSpy reset(&l.list, &QAbstractItemModel::modelReset);
    QSignalSpy ordered(&l.list, &FileListModel::ordered);
    // The switch reaches the list through the listener set in Listed, and no sort() has been
    // called: the default order, largest first, now goes by the space taken.
    l.disk.set_size_mode(SizeMode::usage);
    EXPECT_TRUE(l.list.ordering());
    ASSERT_TRUE(ordered.wait(10000));
    EXPECT_EQ(shown(l.list), by_space(true));
    EXPECT_EQ(l.list.headerData(1, Qt::Horizontal).toString(), QStringLiteral("占用空间"));
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(l.list.path_at(selection.currentIndex().row()), picked);
    ASSERT_EQ(selection.selectedRows().size(), 1);
    EXPECT_EQ(l.list.path_at(selection.selectedRows()[0].row()), picked);

    l.list.sort(1, Qt::AscendingOrder);
    ASSERT_TRUE(ordered.wait(10000));
    EXPECT_EQ(shown(l.list), by_space(false));

    // Back to 文件大小, largest first: the listing's own order at once, and an
    // order still being made for the space taken never lands after it.
    l.list.sort(1, Qt::DescendingOrder);
    EXPECT_TRUE(l.list.ordering());
    l.disk.set_size_mode(SizeMode::length);
    EXPECT_FALSE(l.list.ordering());
    EXPECT_EQ(shown(l.list), listing);
    // Clears the earlier signals, then gives the overtaken order a full second of event loop in
    // which it could wrongly arrive.
    ordered.clear();
    EXPECT_FALSE(ordered.wait(1000));
    EXPECT_EQ(shown(l.list), listing);
    EXPECT_EQ(l.list.path_at(selection.currentIndex().row()), picked);
    EXPECT_EQ(reset.count(), 0);
}
