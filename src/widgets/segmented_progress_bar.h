#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A fill bar of separate segments with the value as text over it.
class SegmentedProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedProgressBar(int segments = 20, QWidget* parent = nullptr);

    void setValue(int value);                // clamped into 0..max_value
    void setColor(const QString& color);
    int active_segments() const;

    int segments;
    int value = 0;
    int max_value = 100;
    QColor bar_color;
    QColor bg_color;
    QColor border_color;
    QColor text_color;

protected:
    void paintEvent(QPaintEvent* event) override;
};
