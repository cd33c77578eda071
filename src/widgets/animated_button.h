#pragma once

#include <QPropertyAnimation>
#include <QPushButton>

// Themed push button that slides 2 px left of its resting place while the pointer is over it.
class AnimatedButton : public QPushButton {
    Q_OBJECT
public:
    explicit AnimatedButton(const QString& text, QWidget* parent = nullptr);

    void _update_style(const QString& bg_color, const QString& border_color);
    // Room left and right of the label (20 px unless set); a narrow button
    // needs less, or its label is cut off.
    void set_side_padding(int pixels);

    QPropertyAnimation* _animation;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect _hover_place() const;
    void _take_resting_place();

    QRect _rest;  // the place the layout gave the button
    int _side_padding = 20;
    QString _bg_color, _border_color;
};

