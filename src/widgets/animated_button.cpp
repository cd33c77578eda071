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

void AnimatedButton::set_side_padding(int pixels) {
    _side_padding = pixels;
    _update_style(_bg_color, _border_color);
}

void AnimatedButton::_update_style(const QString& bg_color, const QString& border_color) {
    _bg_color = bg_color;
    _border_color = border_color;
    const auto c = CYBERPUNK_COLORS;
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 2px solid %3; "
                                 "border-radius: 8px; padding: 8px %6px; "
                                 "font-family: 'Microsoft YaHei'; font-size: 11pt; }\n"
                                 "QPushButton:hover { background-color: %4; border-color: %5; "
                                 "color: %5; }\n"
                                 "QPushButton:pressed { background-color: %5; color: #000000; }")
                      .arg(bg_color, c["text_primary"], border_color, c["accent_light"], c["accent"],
                           QString::number(_side_padding)));
}

QRect AnimatedButton::_hover_place() const { return QRect(_rest.x() - 2, _rest.y(), _rest.width() + 4, _rest.height()); }

void AnimatedButton::_take_resting_place() {
    // At rest (no slide under way, not in its hover place) the geometry is the layout's;
    // a slide cut short must not become the new reference, or quick hovers walk the button away.
    if (_animation->state() == QAbstractAnimation::Running) return;
    // A fixed width keeps the hover place's width from taking hold, so its corner tells it apart.
    if (_rest.isNull() || geometry().topLeft() != _hover_place().topLeft()) _rest = geometry();
}

void AnimatedButton::enterEvent(QEnterEvent* event) {
    _take_resting_place();
    _animation->stop();
    _animation->setStartValue(geometry());
    _animation->setEndValue(_hover_place());
    _animation->start();
    QPushButton::enterEvent(event);
}

void AnimatedButton::leaveEvent(QEvent* event) {
    _take_resting_place();
    _animation->stop();
    _animation->setStartValue(geometry());
    if (parentWidget() != nullptr) setFixedHeight(40);
    _animation->setEndValue(_rest);
    _animation->start();
    QPushButton::leaveEvent(event);
}
