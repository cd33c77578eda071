/*
 * Animates a quarter arc around a ring: a timer owned by the widget advances the angle and
 * requests a repaint, and painting draws from that angle alone.
 */
#include "widgets/loading_spinner.h"

#include "widgets/theme.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QTimer>

LoadingSpinner::LoadingSpinner(QWidget* parent, int size) : QWidget(parent) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    _timer = new QTimer(this);
    connect(_timer, &QTimer::timeout, this, &LoadingSpinner::_rotate);
    // 36 steps of 10 degrees at 16 ms make one turn in about 0.6 seconds.
    _timer->start(16);
}

void LoadingSpinner::_rotate() {
    _angle = (_angle + 10) % 360;
    update();
}

void LoadingSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect ring(4, 4, width() - 8, height() - 8);

    painter.setPen(QPen(QColor(CYBERPUNK_COLORS["bg_secondary"]), 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);

    QPen arc_pen{QColor(CYBERPUNK_COLORS["accent"]), 4};
    arc_pen.setCapStyle(Qt::RoundCap);
    painter.setPen(arc_pen);
    // Qt counts sixteenths of a degree, anticlockwise when positive, hence the factor and the
    // minus sign.
    painter.drawArc(ring, -_angle * 16, 90 * 16);
}
