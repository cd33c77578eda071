/*
 * Keeps a sliding window of paired upload and download samples and paints both as lines against
 * one shared scale. A new pair is appended, the oldest is dropped when the window is full, and a
 * repaint is scheduled. Painting works out the scale, grid labels and label positions afresh from
 * the two lists, so no derived value can go stale. add_data grows and trims the lists together,
 * and painting relies on their equal length when it checks just the upload list.
 */
#include "widgets/network_chart_widget.h"

#include "widgets/theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// C formatting rounds halves to even ("0KB" for 0.5); 0 is always "0KB".
QString grid_label(double value, int extra_decimals) {
    char text[64];
    if (value <= 0)
        std::snprintf(text, sizeof text, "0KB");
    else if (value >= 1024)
        std::snprintf(text, sizeof text, "%.*fMB", 1 + extra_decimals, value / 1024);
    else
        std::snprintf(text, sizeof text, "%.*fKB", extra_decimals, value);
    return QString::fromUtf8(text);
}

}  // namespace

NetworkChartWidget::NetworkChartWidget(QWidget* parent) : QWidget(parent) {
    // Low enough for the network page to fit a 768-pixel screen.
    setMinimumHeight(200);
    setAttribute(Qt::WA_TranslucentBackground);
}

void NetworkChartWidget::add_data(double upload, double download) {
    upload_data.append(upload);
    download_data.append(download);
    if (upload_data.size() > max_points) {
        upload_data.removeFirst();
        download_data.removeFirst();
    }
    update();
}

// Starting from 1 keeps the divisions by the peak defined when there are no samples or they are
// zero.
double NetworkChartWidget::scale_max() const {
    double m = 1.0;
    for (const double v : upload_data) m = std::max(m, v);
    for (const double v : download_data) m = std::max(m, v);
    return m;
}

QStringList NetworkChartWidget::grid_labels() const {
    const double m = scale_max();
    QStringList labels;
    for (int decimals = 0; decimals <= 3; ++decimals) {
        labels.clear();
        for (int i = 0; i <= 4; ++i) labels << grid_label(m * (4 - i) / 4, decimals);
        // removeDuplicates shortens the list, so the next round rebuilds it. A peak of 2 gives
        // 2KB, 2KB, 1KB, 0KB, 0KB without decimals, and 2.0KB, 1.5KB, 1.0KB, 0.5KB, 0KB with one,
        // which ends the loop with the five entries paintEvent indexes.
        if (labels.removeDuplicates() == 0) break;
    }
    return labels;
}

int NetworkChartWidget::label_baseline(int index) const {
    const QFontMetrics metrics(font());
    const int line = height() * index / 4;
    // At height 200, label 0 would sit at 4 and label 4 at 204; the clamp uses the font's ascent
    // and descent to bring both inside.
    return std::clamp(line + 4, metrics.ascent() + 2, height() - metrics.descent() - 2);
}

void NetworkChartWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) update();  // the legend is painted
}

void NetworkChartWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();

    painter.fillRect(rect(), QColor(CYBERPUNK_COLORS["bg_secondary"]));
    painter.setPen(QPen(QColor(CYBERPUNK_COLORS["border"]), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 12, 12);

    if (upload_data.size() < 2) return;

    const double m = scale_max();
    const QStringList labels = grid_labels();
    const QPen grid_pen{QColor(CYBERPUNK_COLORS["border"]), 1, Qt::DashLine};
    for (int i = 0; i <= 4; ++i) {
        const int y = h * i / 4;
        painter.setPen(grid_pen);
        painter.drawLine(60, y, w - 10, y);
        painter.setPen(QColor(CYBERPUNK_COLORS["text_secondary"]));
        painter.drawText(5, label_baseline(i), labels[i]);
    }

    // The divisor is the most samples less one: a short history ends left of the edge.
    const auto draw_line = [&](const QVector<double>& data, const QColor& color) {
        QPainterPath path;
        for (int i = 0; i < data.size(); ++i) {
            // At width 460, sample 0 lands at x = 60 and sample 59 at 60 + 390 = 450. At height
            // 200, a value of 0 lands at y = 190 and the peak at y = 10. The 59 goes with a
            // max_points of 60, so the two must change together.
            const QPointF point(60 + std::floor((w - 70) * i / 59.0), static_cast<int>(h - 10 - data[i] / m * (h - 20)));
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        painter.setPen(QPen(color, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    };
    draw_line(upload_data, QColor("#ff8800"));
    draw_line(download_data, QColor("#00ff41"));

    painter.setPen(QColor("#ff8800"));
    painter.drawText(w - 150, 20, tr("▲ 上传"));
    painter.setPen(QColor("#00ff41"));
    painter.drawText(w - 80, 20, tr("▼ 下载"));
}
