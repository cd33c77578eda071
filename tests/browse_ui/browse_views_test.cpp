/*
 * Drives the two browse widgets, the list of largest files and the treemap, against a scanned
 * fixture tree. Both work in the background: a call names the folder, the widget reports that it
 * is busy, and a signal tells when the result can be read. Each spy is therefore created before
 * the call whose signal it waits for.
 */
#include "app/disk/largest_files_panel.h"
#include "app/disk/treemap_view.h"
#include "engines/scan/tree_edit.h"

#include "browse/browse_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using browse_test::make_fixture;

TEST(LargestFilesPanel, ListsTheLargestFilesAndOpensTheFolderOfARow) {
    auto fixture = make_fixture(300, 21, [](int i) { return std::uint64_t((i * 131) % 1009) + 1; });
    ASSERT_TRUE(fixture.root);
    LargestFilesPanel panel;
    QSignalSpy found(&panel, &LargestFilesPanel::found);
    panel.show_for(fixture.root);
    EXPECT_TRUE(panel.finding());
    ASSERT_TRUE(found.wait(10000));
    // The fixture's 300 files must be no fewer than kCount, or the list couldn't fill up.
    ASSERT_EQ(panel.list()->topLevelItemCount(), int(LargestFilesPanel::kCount));
    std::uint64_t largest = 0;
    for (const auto& [path, size] : fixture.files) largest = std::max(largest, size);
    EXPECT_EQ(panel.files().front().size, largest);
    // The marker stays on the display text; the size and the folder are shown as text.
    const QTreeWidgetItem* first = panel.list()->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("📄 ") + QString::fromStdString(panel.files().front().name()));
    EXPECT_EQ(first->text(2), QString::fromStdString(panel.files().front().folder()));

    QSignalSpy opened(&panel, &LargestFilesPanel::open_folder);
    // Emitting the list's own signal stands in for the user activating a row. Row 3 must lead to
    // files()[3], so rows and files have to stay in the same order.
    emit panel.list()->itemActivated(panel.list()->topLevelItem(3), 0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toByteArray().toStdString(), panel.files()[3].folder());
    EXPECT_EQ(opened[0][1].toByteArray().toStdString(), panel.files()[3].path);

    // A new folder replaces a search under way; its answer is the one shown.
    quiva::FileInfoPtr sub;
    for (const auto& child : fixture.root->children)
        if (child->is_directory && child->size > 0) sub = child;
    ASSERT_TRUE(sub);
    panel.show_for(fixture.root);
    // Called without waiting for the first search, so that two are requested in a row.
    panel.show_for(sub);
    ASSERT_TRUE(found.wait(10000));
    // Gives a late answer from the first search time to arrive; if the panel accepted it, files
    // outside the sub folder would show up below.
    QTest::qWait(100);
    for (const auto& f : panel.files()) EXPECT_EQ(f.path.rfind(sub->path() + "/", 0), 0u) << f.path;
}

TEST(TreemapView, DrawsOnAWorkerAndTellsPathSizeAndFolderUnderThePointer) {
    // Sizes run from 1000 to 2990, 399000 in total. On 400 by 300 pixels even the smallest file
    // gets about 300 square pixels before frames are taken off, so many cells are large enough to
    // draw.
    auto fixture = make_fixture(200, 4, [](int i) { return std::uint64_t(1000 + i * 10); });
    ASSERT_TRUE(fixture.root);
    TreemapView map;
    map.resize(400, 300);
    QSignalSpy drawn(&map, &TreemapView::drawn);
    map.show_folder(fixture.root);
    EXPECT_TRUE(map.drawing());
    ASSERT_TRUE(drawn.wait(10000));
    EXPECT_FALSE(map.drawing());
    EXPECT_GT(map.cell_count(), 50);

    // Every point inside the frame names a file of the fixture or a folder, with its size.
    int files = 0, folders = 0;
    // The grid has 18 by 16 points, 288 in all. Several can fall on one cell, so the counters
    // below count points, not distinct files.
    for (int x = 5; x < 400; x += 23) {
        for (int y = 5; y < 300; y += 19) {
            const QString text = map.text_at({x, y});
            ASSERT_FALSE(text.isEmpty()) << x << "," << y;
            const std::string path = text.section('\n', 0, 0).toStdString();
            if (fixture.files.count(path)) {
                ++files;
                // A click on a file enters its folder: the path up to its name.
                const std::string folder = map.folder_at({x, y}).toStdString();
                // An empty answer is accepted here; only a folder that is named must lie on the
                // file's path.
                if (!folder.empty()) {
                    EXPECT_EQ(path.rfind(folder + "/", 0), 0u) << path;
                }
            } else {
                ++folders;
                // Text that names no file must name a folder of the listing, so an invented path
                // fails.
                EXPECT_EQ(fixture.listing->dirs.count(path), 1u) << path;
            }
        }
    }
    EXPECT_GT(files, 50);

    QSignalSpy clicked(&map, &TreemapView::folder_clicked);
    // Stops at the first click that reports a folder, which is why exactly one signal is expected;
    // clicks before it may report nothing.
    for (int x = 5; x < 400 && clicked.isEmpty(); x += 7) QTest::mouseClick(&map, Qt::LeftButton, {}, {x, 150});
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(fixture.listing->dirs.count(clicked[0][0].toByteArray().toStdString()), 1u);

    map.show_folder(nullptr);
    // Read without waiting for a signal: passing null has to clear the cells at once.
    EXPECT_EQ(map.cell_count(), 0);
    EXPECT_TRUE(map.text_at({10, 10}).isEmpty());
}
