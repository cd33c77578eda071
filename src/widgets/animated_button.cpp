#include "widgets/animated_button.h"

#include "widgets/theme.h"

#include <QEasingCurve>
#include <QEnterEvent>

AnimatedButton::AnimatedButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);
    setFont(FONTS["normal"]);
    _update_style(CYBERPUNK_COLORS["bg_secondary"], CYBERPUNK_COLORS["border"]);
    _animation = new QPropertyAnimation(this, "geometry", this);
    _animation->setDuration(150);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
}

void AnimatedButton::_update_style(const QString& bg_color, const QString& border_color) {
    const auto c = CYBERPUNK_COLORS;
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 2px solid %3; "
                                 "border-radius: 8px; padding: 8px 20px; "
                                 "font-family: 'Microsoft YaHei'; font-size: 11pt; }\n"
                                 "QPushButton:hover { background-color: %4; border-color: %5; "
                                 "color: %5; }\n"
                                 "QPushButton:pressed { background-color: %5; color: #000000; }")
                      .arg(bg_color, c["text_primary"], border_color, c["accent_light"], c["accent"]));
}

void AnimatedButton::enterEvent(QEnterEvent* event) {
    if (_animation->state() == QAbstractAnimation::Running) _animation->stop();
    const QRect start = geometry();
    _animation->setStartValue(start);
    _animation->setEndValue(QRect(start.x() - 2, start.y(), start.width() + 4, start.height()));
    _animation->start();
    QPushButton::enterEvent(event);
}

void AnimatedButton::leaveEvent(QEvent* event) {
    if (_animation->state() == QAbstractAnimation::Running) _animation->stop();
    const QRect start = geometry();
    _animation->setStartValue(start);
    if (parentWidget() != nullptr) setFixedHeight(40);
    _animation->setEndValue(QRect(start.x() + 2, start.y(), start.width() - 4, start.height()));
    _animation->start();
    QPushButton::leaveEvent(event);
}

