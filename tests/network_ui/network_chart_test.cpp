/*
 * Draws the network chart into an in-memory image and checks single pixels, along with the scale,
 * labels and stored samples behind them. Tests feed samples with add_data, call render at a chosen
 * size and then look at coordinates worked out from the margins: 60 px on the left and 10 px on
 * the other sides. Widths of 660 px are handy because they leave 590 px for 59 gaps, or 10 px a
 * sample.
 */
#include "widgets/network_chart_widget.h"
#include "widgets/theme.h"

#include <QSet>
#include <gtest/gtest.h>

#include <QImage>

namespace {

QImage render(NetworkChartWidget& chart, int w, int h) {
    // The widget takes the same size as the image, so widget coordinates can be used directly as
    // pixel coordinates.
    chart.resize(w, h);
    QImage image(w, h, QImage::Format_ARGB32);
    // A known opaque fill keeps uninitialised memory out of the comparisons and shows through
    // wherever the widget paints nothing.
    image.fill(Qt::black);
    chart.render(&image);
    return image;
}

// Compares each channel by itself and ignores alpha. The tolerance leaves room for line edges that
// blend with the background.
bool near_color(QRgb pixel, const QColor& color, int tolerance = 40) {
    return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance &&
           std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

const QColor download_green("#00ff41");
const QColor upload_orange("#ff8800");

}  // namespace

TEST(NetworkChart, StartsEmptyWithMinimumHeight) {
    NetworkChartWidget chart;
    EXPECT_EQ(chart.minimumHeight(), 200);
    EXPECT_TRUE(chart.upload_data.isEmpty());
    EXPECT_EQ(chart.max_points, 60);
    EXPECT_TRUE(chart.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(NetworkChart, OneSampleShowsOnlyBackgroundAndFrame) {
    NetworkChartWidget empty, one, two;
    one.add_data(500, 800);
    two.add_data(500, 800);
    two.add_data(500, 800);
    const QImage frame = render(empty, 400, 300);
    // One sample has no second point to draw a line to, so the image must equal that of an empty
    // chart pixel for pixel. A second sample, even an equal one, gives a line.
    EXPECT_EQ(render(one, 400, 300), frame);
    EXPECT_NE(render(two, 400, 300), frame);
    // Frame in the border colour near the edge, background inside.
    EXPECT_TRUE(near_color(frame.pixel(200, 1), QColor(CYBERPUNK_COLORS["border"]), 20));
    EXPECT_EQ(frame.pixel(200, 150), QColor(CYBERPUNK_COLORS["bg_secondary"]).rgb());
}

TEST(NetworkChart, GridLabelsForA2048KBPeak) {
    NetworkChartWidget chart;
    chart.add_data(2048, 100);
    chart.add_data(10, 0);
    EXPECT_DOUBLE_EQ(chart.scale_max(), 2048);
    // The labels are quarters of the peak from top to bottom: 2048, 1536, 1024, 512 and 0. From
    // 1024 upwards they switch to MB, so 1536 reads 1.5MB.
    EXPECT_EQ(chart.grid_labels(), (QStringList{"2.0MB", "1.5MB", "1.0MB", "512KB", "0KB"}));

    NetworkChartWidget zeros;
    zeros.add_data(0, 0);
    zeros.add_data(0, 0);
    // With nothing but zeros the scale falls back to 1, which keeps it from being zero. The
    // quarters 0.75 and 0.25 then show as 0.8 and 0.2.
    EXPECT_DOUBLE_EQ(zeros.scale_max(), 1);
    EXPECT_EQ(zeros.grid_labels(), (QStringList{"1.0KB", "0.8KB", "0.5KB", "0.2KB", "0KB"}));

    // Every scale gets five distinct labels.
    for (const double peak : {1.0, 2.0, 3.0, 6.0, 1023.0, 1024.0, 1030.0, 1e6}) {
        NetworkChartWidget chart_at;
        chart_at.add_data(peak, 0);
        chart_at.add_data(0, 0);
        const QStringList labels = chart_at.grid_labels();
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), 5) << labels.join(' ').toStdString();
    }
}

TEST(NetworkChart, TopAndBottomLabelsStayInside) {
    NetworkChartWidget chart;
    chart.resize(600, 300);
    const QFontMetrics metrics(chart.font());
    for (int i = 0; i <= 4; ++i) {
        EXPECT_GE(chart.label_baseline(i) - metrics.ascent(), 0) << i;
        EXPECT_LE(chart.label_baseline(i) + metrics.descent(), chart.height()) << i;
        // The outer labels may shift to stay inside the widget, but by no more than one line of
        // text from their grid line.
        EXPECT_NEAR(chart.label_baseline(i), chart.height() * i / 4, metrics.height()) << i;
    }
}

TEST(NetworkChart, DashedGridLinesAtQuartersOfTheHeightWithLabels) {
    NetworkChartWidget chart;
    chart.add_data(100, 100);
    chart.add_data(100, 100);
    // A height of 302 does not divide by four, so the test also pins down the rounding: 75.5
    // becomes 75 and 226.5 becomes 226.
    const QImage image = render(chart, 600, 302);
    const QRgb bg = QColor(CYBERPUNK_COLORS["bg_secondary"]).rgb();
    const QColor label(CYBERPUNK_COLORS["text_secondary"]);
    // y = floor(302 * i / 4) for the middle lines: 75, 151, 226. A 1 px line on a whole
    // coordinate shades the rows on both sides of it.
    for (const int y : {75, 151, 226}) {
        int marked = 0;
        // Looks at 530 columns and counts one as marked if either row has changed. A solid line
        // would mark them all and break the upper bound below.
        for (int x = 60; x < 590; ++x) marked += (image.pixel(x, y) != bg || image.pixel(x, y - 1) != bg) ? 1 : 0;
        EXPECT_GT(marked, 150) << y;
        EXPECT_LT(marked, 500) << y;  // the dash pattern leaves gaps
        EXPECT_EQ(image.pixel(595, y), bg) << y;  // ends at W - 10
        EXPECT_EQ(image.pixel(595, y - 1), bg) << y;
        // Searches left of the plot, from 8 rows above the line to 4 below, for one pixel in the
        // label colour. The text itself is not read.
        bool text = false;
        for (int x = 5; x < 50 && !text; ++x)
            for (int ty = y - 8; ty <= y + 4 && !text; ++ty) text = near_color(image.pixel(x, ty), label, 30);
        EXPECT_TRUE(text) << y;
    }
    // Off the grid rows nothing is drawn between the lines (the data lines lie at y = 10).
    EXPECT_EQ(image.pixel(300, 110), bg);
}

TEST(NetworkChart, AllZerosRunAlongTheBottomMargin) {
    NetworkChartWidget chart;
    for (int i = 0; i < 10; ++i) chart.add_data(0, 0);
    const int h = 320;
    const QImage image = render(chart, 660, h);
    // Ten points: x from 60 to 60 + 590 * 9 / 59 = 150; download drawn over upload.
    for (const int x : {62, 100, 148}) {
        EXPECT_TRUE(near_color(image.pixel(x, h - 10), download_green)) << x;
        EXPECT_FALSE(near_color(image.pixel(x, h - 14), download_green)) << x;
    }
    // Past the tenth point at x = 150 there must be no line, which shows that a partly filled
    // chart is not stretched to the full width.
    EXPECT_FALSE(near_color(image.pixel(200, h - 10), download_green));
}

TEST(NetworkChart, NewestOfSixtyPointsAtTheRightMargin) {
    NetworkChartWidget chart;
    for (int i = 0; i < 59; ++i) chart.add_data(0, 0);
    chart.add_data(0, 100);  // newest download sample at the top of the scale
    const int h = 300;
    const QImage image = render(chart, 660, h);
    // Previous point (640, 290), newest (650, 10): a steep line ending at x = 650.
    EXPECT_TRUE(near_color(image.pixel(650, 12), download_green));
    EXPECT_FALSE(near_color(image.pixel(654, 12), download_green));
    // Four pixels to the left the line is already far down, at about y = 122, so the top of the
    // plot must be free of green here.
    EXPECT_FALSE(near_color(image.pixel(646, 12), download_green));
    EXPECT_TRUE(near_color(image.pixel(645, 150), download_green));  // halfway down
}

TEST(NetworkChart, SixtyOneSamplesKeepTheLastSixty) {
    NetworkChartWidget chart;
    // The values 0 to 60 make 61 samples, so only the first pair, 0 and 1000, drops out. The
    // offset of 1000 would reveal a mix-up of the two series.
    for (int i = 0; i < 61; ++i) chart.add_data(i, 1000 + i);
    ASSERT_EQ(chart.upload_data.size(), 60);
    ASSERT_EQ(chart.download_data.size(), 60);
    EXPECT_EQ(chart.upload_data.first(), 1);
    EXPECT_EQ(chart.download_data.first(), 1001);
    EXPECT_EQ(chart.upload_data.last(), 60);
    EXPECT_EQ(chart.download_data.last(), 1060);
}

TEST(NetworkChart, UploadLineInOrangeWhereItDiffers) {
    NetworkChartWidget chart;
    chart.add_data(50, 0);
    chart.add_data(50, 0);
    const int h = 300;
    const QImage image = render(chart, 660, h);
    // Upload 50 of scale 50: along y = 10 from x = 60 to 70.
    EXPECT_TRUE(near_color(image.pixel(65, 10), upload_orange));
    // Download is zero throughout and so runs along the bottom margin, where the upload line
    // cannot cover it.
    EXPECT_TRUE(near_color(image.pixel(65, h - 10), download_green));
}
