/*
 * Renders the bar at its initial 200 x 20 size and counts the segments that show the bar colour,
 * which ties the stored value and the chosen colour to what is painted.
 */
#include "widgets/segmented_progress_bar.h"

#include "widgets/theme.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

QImage render(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Above the value text, in the middle of segment i.
QColor segment_pixel(const QImage& img, int i) {
    // Two pixels of margin on each side and 19 one-pixel gaps leave 177 / 20 = 8.85 per segment,
    // so segment 0 is probed at x = 6 and segment 19 at x = 193.
    const double seg_w = (200 - 4 - 19) / 20.0;
    return img.pixelColor(int(2 + i * (seg_w + 1) + seg_w / 2), 3);
}

int lit_segments(const QImage& img, const QColor& bar) {
    int lit = 0;
    for (int i = 0; i < 20; ++i)
        if (segment_pixel(img, i) == bar) ++lit;
    return lit;
}

}  // namespace

TEST(SegmentedProgressBar, LightsValueOverFiveSegmentsAndClamps) {
    SegmentedProgressBar bar;
    EXPECT_EQ(bar.size(), QSize(200, 20));
    const QColor accent(CYBERPUNK_COLORS["accent"]);
    const struct {
        int set;
        int stored;
        int lit;
    } cases[] = {{45, 45, 9}, {100, 100, 20}, {4, 4, 0}, {5, 5, 1}, {-5, 0, 0}, {150, 100, 20}};
    for (const auto& c : cases) {
        bar.setValue(c.set);
        EXPECT_EQ(bar.value, c.stored) << c.set;
        const QImage img = render(bar);
        EXPECT_EQ(lit_segments(img, accent), c.lit) << c.set;
        // The count ignores position, so the first segment past the lit ones is checked as well;
        // at 20 there is no such segment.
        if (c.lit < 20) {
            EXPECT_EQ(segment_pixel(img, c.lit), QColor(CYBERPUNK_COLORS["bg_primary"]));
        }
    }
}

TEST(SegmentedProgressBar, SetColorRepaintsTheSegments) {
    SegmentedProgressBar bar;
    bar.setValue(50);
    bar.setColor("#ff3333");
    EXPECT_EQ(lit_segments(render(bar), QColor("#ff3333")), 10);
}
