/*
 * Checks the chart twice over: its span arithmetic against exact lists, and its painted picture
 * against those spans. Each test resizes the chart to 400 x 400 before rendering, because the
 * pixel helpers take (200, 200) as the centre. Pictures start black and are rendered without the
 * widget's background, so a black pixel means that nothing was painted there.
 */
#include "widgets/pie_chart_widget.h"

#include "widgets/theme.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

QImage render(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Pixel at an angle in 1/16 degree (counter-clockwise from three o'clock),
// halfway between the hole and the rim of a 400 x 400 chart (r 180, hole 90).
QColor at_angle(const QImage& img, double sixteenths) {
    const double rad = sixteenths / 16.0 * std::numbers::pi / 180.0;
    const double radius = 150;
    return img.pixelColor(int(std::lround(200 + radius * std::cos(rad))),
                          int(std::lround(200 - radius * std::sin(rad))));
}

// Takes at most seven values, one per colour. Braced values are evaluated left to right, so the
// label reads i before colors[i++] moves it on.
std::vector<PieSlice> slices(std::initializer_list<double> values) {
    const char* colors[] = {"#ff2200", "#ff4400", "#ff6600", "#ff8800", "#88cc00", "#f0e68c", "#888888"};
    std::vector<PieSlice> out;
    int i = 0;
    for (double v : values) out.push_back({QString("s%1").arg(i), v, colors[i++]});
    return out;
}

void expect_drawn_as_spanned(PieChartWidget& chart) {
    const QImage img = render(chart);
    const auto spans = chart.spans();
    int start = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(at_angle(img, start + spans[i] / 2.0), QColor(chart.data[i].color)) << i;
        const int end = start + spans[i];
        // The last gap runs to the full turn instead of one gap width: where the spans end at
        // 5722, it is probed at 5741, the middle of the 38 that remain.
        const int next = (i + 1 < spans.size()) ? end + PieChartWidget::gap : 5760;
        EXPECT_EQ(at_angle(img, (end + next) / 2.0), QColor(Qt::black)) << "gap after " << i;
        start = end + PieChartWidget::gap;
    }
    // The hole.
    EXPECT_EQ(img.pixelColor(200, 150), QColor(CYBERPUNK_COLORS["bg_secondary"]));
}

}  // namespace

TEST(PieChartWidget, ThreeEqualSlicesCloseTheCircleExactly) {
    PieChartWidget chart;
    chart.resize(400, 400);
    // The gaps come off before the split: (5760 - 3 * 32) / 3 = 1888.
    chart.set_data(slices({5, 5, 5}));
    EXPECT_EQ(chart.spans(), (std::vector<int>{1888, 1888, 1888}));
    expect_drawn_as_spanned(chart);
}

TEST(PieChartWidget, TruncatedSpansWidenTheLastGap) {
    PieChartWidget chart;
    chart.resize(400, 400);
    chart.set_data(slices({10, 9, 8, 7, 6, 5, 4}));
    // Seven gaps leave 5536 to share, and 10/49 of that is 1129.8, cut to 1129. The cuts lose 6 in
    // all, so the last gap is 32 + 6 = 38.
    const std::vector<int> expected{1129, 1016, 903, 790, 677, 564, 451};
    EXPECT_EQ(chart.spans(), expected);
    int used = 0;
    for (int s : expected) used += s + PieChartWidget::gap;
    EXPECT_EQ(5760 - (used - PieChartWidget::gap), 38);
    expect_drawn_as_spanned(chart);
}

TEST(PieChartWidget, NothingDrawnWithoutSlicesOrWithZeroTotal) {
    PieChartWidget chart;
    chart.resize(400, 400);
    EXPECT_EQ(chart.minimumSize(), QSize(200, 200));
    for (auto data : {std::vector<PieSlice>{}, slices({0, 0})}) {
        chart.set_data(data);
        EXPECT_TRUE(chart.spans().empty());
        const QImage img = render(chart);
        EXPECT_EQ(at_angle(img, 100), QColor(Qt::black));
        EXPECT_EQ(img.pixelColor(200, 200), QColor(Qt::black));  // no hole, no label
    }
}

TEST(PieChartWidget, SingleSliceIsARingWithItsTwoDegreeGap) {
    PieChartWidget chart;
    chart.resize(400, 400);
    chart.set_data(slices({0, 0, 0, 0, 0, 0, 7}));
    chart.set_data({{"剩余空间", 7, "#888888"}});
    EXPECT_EQ(chart.spans(), std::vector<int>{5728});
    expect_drawn_as_spanned(chart);
}
