/*
 * Paints a bar of fixed size whose filled part is a whole number of segments, found from the ratio
 * of value to max_value. The setters store their input and schedule a repaint; painting lays down
 * the frame, then the filled segments, then the text, so the text stays on top.
 */
#include "widgets/segmented_progress_bar.h"

#include "widgets/theme.h"

#include <QPainter>

#include <algorithm>

SegmentedProgressBar::SegmentedProgressBar(int segments_, QWidget* parent)
    : QWidget(parent),
      segments(segments_),
      bar_color(CYBERPUNK_COLORS["accent"]),
      bg_color(CYBERPUNK_COLORS["bg_primary"]),
      border_color(CYBERPUNK_COLORS["border"]),
      text_color("#ffffff") {
    setFixedSize(200, 20);
}

void SegmentedProgressBar::setValue(int v) {
    value = std::clamp(v, 0, max_value);
    update();
}

void SegmentedProgressBar::setColor(const QString& color) {
    bar_color = QColor(color);
    update();
}

int SegmentedProgressBar::active_segments() const {
    if (max_value <= 0 || segments <= 0) return 0;
    // Truncation lights a segment once it is fully reached: 47 of 100 over 20 segments is 9.4, so
    // 9 light up.
    return std::clamp(int(double(value) / max_value * segments), 0, segments);
}

void SegmentedProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr int margin = 2;
    constexpr int gap = 1;
    // With 20 segments in 200 pixels, the width is (200 - 4 - 19) / 20 = 8.85, hence the QRectF
    // below.
    const double seg_w = (width() - 2.0 * margin - (segments - 1) * gap) / segments;
    const double seg_h = height() - 2.0 * margin;

    painter.setPen(QPen(border_color, 2));
    painter.setBrush(bg_color);
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 2, 2);

    painter.setPen(Qt::NoPen);
    painter.setBrush(bar_color);
    const int active = active_segments();
    for (int i = 0; i < active; ++i)
        painter.drawRoundedRect(QRectF(margin + i * (seg_w + gap), margin, seg_w, seg_h), 2, 2);

    painter.setPen(text_color);
    painter.setFont(QFont("Microsoft YaHei", 9, QFont::Bold));
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(value));
}
