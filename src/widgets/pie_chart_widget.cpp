/*
 * Draws data as a ring: values become arc spans in proportion to their total, the arcs are drawn
 * counter-clockwise from three o'clock, and a disc in the background colour then covers the middle
 * for the label. Spans are recomputed on each paint, so set_data has just to store the slices and
 * schedule one.
 */
#include "widgets/pie_chart_widget.h"

#include "widgets/theme.h"

#include <QPainter>

#include <algorithm>

PieChartWidget::PieChartWidget(QWidget* parent) : QWidget(parent) { setMinimumSize(200, 200); }

void PieChartWidget::set_data(std::vector<PieSlice> slices) {
    data = std::move(slices);
    update();
}

std::vector<int> PieChartWidget::spans() const {
    double total = 0;
    for (const auto& slice : data) total += slice.value;
    // A zero total would make the shares undefined, so nothing is drawn.
    if (data.empty() || total <= 0) return {};
    // A full circle is 5760 sixteenths of a degree. Three slices leave 5760 - 96 = 5664 to share,
    // so a slice with half the total spans 2832.
    const int available = 5760 - gap * int(data.size());
    std::vector<int> result;
    result.reserve(data.size());
    for (const auto& slice : data) result.push_back(int(slice.value / total * available));
    return result;
}

void PieChartWidget::paintEvent(QPaintEvent*) {
    const std::vector<int> span_list = spans();
    if (span_list.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int cx = width() / 2;
    const int cy = height() / 2;
    const int r = std::min(cx, cy) - 20;

    painter.setPen(Qt::NoPen);
    int start = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        painter.setBrush(QColor(data[i].color));
        painter.drawPie(QRect(cx - r, cy - r, 2 * r, 2 * r), start, span_list[i]);
        start += span_list[i] + gap;
    }

    const int inner = int(r * 0.5);
    painter.setBrush(QColor(CYBERPUNK_COLORS["bg_secondary"]));
    painter.drawEllipse(QPoint(cx, cy), inner, inner);

    painter.setPen(QColor(CYBERPUNK_COLORS["text_primary"]));
    painter.setFont(QFont("Microsoft YaHei", 10, QFont::Bold));
    painter.drawText(QRect(cx - inner, cy - 10, 2 * inner, 20), Qt::AlignCenter, center_text());
}

// Painted in the chosen language: a LanguageChange repaints the widget.
QString PieChartWidget::center_text() { return tr("文件分布"); }
