#include "widgets/battery_drive_widget.h"

#include "support/contrast_ratio.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr std::uint64_t GiB = 1073741824ULL;

quiva::DiskUsage usage_with(double percent, std::uint64_t free_bytes = 100 * GiB) {
    quiva::DiskUsage u;
    u.total = 500 * GiB;
    u.free = free_bytes;
    u.used = u.total - u.free;
    u.percent = percent;
    return u;
}

QImage render(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// A pixel at the left edge of a cell, clear of its highlight lines and of the texts.
QColor cell_pixel(const QImage& img, int i) {
    return img.pixelColor(14, BatteryDriveWidget::cell_top(i) + 8);
}

const QColor kEmptyCell("#1a3d1a");

int lit_cells(const QImage& img) {
    int lit = 0;
    for (int i = 0; i < 10; ++i)
        if (cell_pixel(img, i) != kEmptyCell) ++lit;
    return lit;
}

}  // namespace

TEST(BatteryDriveWidget, CellTopsFollowTheFractionalCellHeight) {
    const int expected[] = {224, 205, 185, 166, 147, 127, 108, 88, 69, 50};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(BatteryDriveWidget::cell_top(i), expected[i]) << i;
}

TEST(BatteryDriveWidget, LitCellsArePercentOverTenRoundedHalfUp) {
    const struct {
        double percent;
        int cells;
    } cases[] = {{0.0, 0}, {4.9, 0}, {5.0, 1}, {45.0, 5}, {94.9, 9}, {95.0, 10}, {100.0, 10}};
    for (const auto& c : cases) {
        BatteryDriveWidget card("X", usage_with(c.percent));
        const QImage img = render(card);
        EXPECT_EQ(lit_cells(img), c.cells) << c.percent;
        // Lit cells are the lowest ones: no gap below a lit cell.
        for (int i = 0; i < c.cells; ++i) EXPECT_NE(cell_pixel(img, i), kEmptyCell) << c.percent;
    }
}

TEST(BatteryDriveWidget, StatusColourByFreeSpaceColoursBottomAndTopCells) {
    const struct {
        std::uint64_t free;
        const char* status;
        QColor bottom;
        QColor top;
    } cases[] = {
        {20 * GiB - 1, "#00ffff", QColor(0, 214, 160), QColor(0, 255, 200)},
        {20 * GiB, "#ffaa00", QColor(234, 102, 0), QColor(255, 170, 0)},
        {30 * GiB - 1, "#ffaa00", QColor(234, 102, 0), QColor(255, 170, 0)},
        {30 * GiB, "#00ff41", QColor(0, 204, 39), QColor(0, 255, 65)},
    };
    for (const auto& c : cases) {
        BatteryDriveWidget card("X", usage_with(100.0, c.free));
        EXPECT_EQ(card.status_color, QString(c.status)) << c.free;
        const QImage img = render(card);
        EXPECT_EQ(cell_pixel(img, 0), c.bottom) << c.status;
        EXPECT_EQ(cell_pixel(img, 9), c.top) << c.status;
        // The glow ring one pixel outside the cell carries the status colour itself.
        EXPECT_EQ(img.pixelColor(13, BatteryDriveWidget::cell_top(0) + 8), QColor(c.status));
    }
}

TEST(BatteryDriveWidget, CapShowsTheScannedMarkAndHoverThickensTheFrame) {
    BatteryDriveWidget plain("X", usage_with(50.0));
    BatteryDriveWidget scanned("X", usage_with(50.0), true);
    EXPECT_EQ(render(plain).pixelColor(70, 14), QColor("#1a1a1a"));
    EXPECT_EQ(render(scanned).pixelColor(70, 14), QColor("#00ff41"));

    // Body frame: 8 px between the body edge and the inner panel.
    EXPECT_EQ(render(plain).pixelColor(4, 150), QColor("#003311"));
    EXPECT_EQ(render(plain).pixelColor(10, 150), QColor("#0d1f0d"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&plain, &enter);
    EXPECT_TRUE(plain.hover);
    EXPECT_EQ(render(plain).pixelColor(4, 150), QColor("#00ff41"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&plain, &leave);
    EXPECT_FALSE(plain.hover);
}

TEST(BatteryDriveWidget, AnyMouseButtonEmitsTheExactDriveBytes) {
    const QByteArray drive("/media/\xff\xfe odd");
    BatteryDriveWidget card(drive, usage_with(10.0));
    EXPECT_EQ(card.size(), QSize(140, 320));
    QSignalSpy spy(&card, &BatteryDriveWidget::clicked);
    QTest::mouseClick(&card, Qt::RightButton);
    QTest::mouseClick(&card, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toByteArray(), drive);
}

TEST(BatteryDriveWidget, LongMountPointStaysWithinTheCard) {
    // The drive text is drawn in its band (y 58 to 88); nothing of it may run
    // past the frame, whatever the length.
    BatteryDriveWidget card("/media/someone/A very long removable volume label", usage_with(0.0));
    const QImage img = render(card);
    const QColor text("#00ff41");
    int text_pixels = 0;
    for (int y = 58; y < 88; ++y) {
        for (int x = 8; x < 132; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.green() > 150 && c.red() < 80 && c != QColor("#1a3d1a")) ++text_pixels;
        }
        for (int x : {9, 130}) EXPECT_NE(img.pixelColor(x, y), text) << x << "," << y;
    }
    EXPECT_GT(text_pixels, 50);  // something legible was drawn
}


// Empty, half and full, in each status colour: the drive text sits on a dark
// plate (the colour found just inside its box's text area) and "100.0%" stays
// inside the frame.
TEST(BatteryDriveWidget, DriveTextAndPercentageReadableAtEveryFill) {
    for (const std::uint64_t free_bytes : {100 * GiB, 25 * GiB, 5 * GiB}) {
        for (const double percent : {0.0, 55.0, 100.0}) {
            BatteryDriveWidget card("/", usage_with(percent, free_bytes));
            const QImage img = render(card);
            // Beside the "/" glyph, within the plate: what the text is read against.
            const QRect box = BatteryDriveWidget::drive_text_box(card.width());
            const QColor behind = img.pixelColor(box.center().x() - 6, box.center().y());
            EXPECT_GE(contrast_ratio(QColor("#00ff41"), behind), 4.5)
                << percent << "% free " << free_bytes / GiB << " GiB: " << behind.name().toStdString();
            const int mid_y = 36 + 110;
            for (int y = mid_y - 14; y < mid_y + 16; ++y) {
                for (int x : {0, 1, 2, 3, card.width() - 4, card.width() - 3, card.width() - 2, card.width() - 1})
                    EXPECT_NE(img.pixelColor(x, y), QColor("#ffffff")) << percent << "% at " << x << "," << y;
            }
        }
    }
}

TEST(BatteryDriveWidget, SmallDrivesInMegabytes) {
    quiva::DiskUsage small;
    small.total = 48 * 1048576ULL;
    small.used = 12 * 1048576ULL + 524288;
    small.free = small.total - small.used;
    small.percent = 26.0;
    EXPECT_EQ(BatteryDriveWidget("/boot/efi", small).size_text(), "12.5 / 48.0 MB");
    EXPECT_EQ(BatteryDriveWidget("/", usage_with(80.0)).size_text(), "400.0 / 500.0 GB");
}
