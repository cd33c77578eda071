#pragma once

#include <QWidget>

class QTimer;

// Green arc turning clockwise on a dark ring while the window loads.
class LoadingSpinner : public QWidget {
    Q_OBJECT
public:
    explicit LoadingSpinner(QWidget* parent = nullptr, int size = 60);

    void _rotate();

    int _angle = 0;
    QTimer* _timer;

protected:
    void paintEvent(QPaintEvent* event) override;
};
